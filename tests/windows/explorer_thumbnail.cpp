// What Explorer does for a file's thumbnail, for the installer's test
// (explorer_thumbnail_test.sh): finds the thumbnail handler registered for
// the file's ending (the ending's ProgID, the ending itself, then
// SystemFileAssociations, each ShellEx\{IThumbnailProvider}), reads where
// its class's DLL is, makes it in this process through COM, hands it the
// file as a stream and asks for thumbnails at 256 and 96 pixels, written as
// OUTPUT_FOLDER\<file name>.<size>.ppm.
//
// Usage: explorer_thumbnail OUTPUT_FOLDER FILE...
// One line per file: "<name>: no handler", "<name>: declined (0x...)" or
// "<name>: <CLSID> in <DLL> from <key>, made by <how>; 256: WxH; 96: WxH".
// The exit status is 0 unless the test itself could not run.
#include <windows.h>
#include <objbase.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

const wchar_t kThumbnailProvider[] = L"{e357fccd-a995-4576-b01f-234630154e96}";

// A key's default value, looked up as Windows merges the user's classes
// over the machine's: HKCU\Software\Classes first, then HKCR.
std::optional<std::wstring> ClassesValue(const std::wstring& key)
{
    for (const auto& [root, prefix] : {std::pair{HKEY_CURRENT_USER, std::wstring(L"Software\\Classes\\")},
                                       std::pair{HKEY_CLASSES_ROOT, std::wstring()}}) {
        // REG_SZ, or REG_EXPAND_SZ given expanded as REG_SZ.
        wchar_t value[1024];
        DWORD size = sizeof(value);
        if (RegGetValueW(root, (prefix + key).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value,
                         &size) == ERROR_SUCCESS && value[0] != 0)
            return std::wstring(value);
    }
    return std::nullopt;
}

struct Found {
    std::wstring clsid;
    std::wstring key;
};

std::optional<Found> FindHandler(const std::wstring& ending)
{
    std::vector<std::wstring> keys;
    if (const auto progId = ClassesValue(ending))
        keys.push_back(*progId);
    keys.push_back(ending);
    keys.push_back(L"SystemFileAssociations\\" + ending);
    for (const std::wstring& key : keys)
        if (const auto clsid = ClassesValue(key + L"\\ShellEx\\" + kThumbnailProvider))
            return Found{*clsid, key};
    return std::nullopt;
}

// The handler made as Explorer makes it, through COM; else, should this
// COM not find a per-user class, straight from its DLL.
HRESULT MakeHandler(const CLSID& clsid, const std::wstring& dll, IInitializeWithStream** handler, std::string& how)
{
    HRESULT result = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IInitializeWithStream),
                                      reinterpret_cast<void**>(handler));
    if (SUCCEEDED(result)) {
        how = "CoCreateInstance";
        return result;
    }
    char failed[64];
    std::snprintf(failed, sizeof(failed), "(CoCreateInstance: 0x%08lx)", static_cast<unsigned long>(result));
    how = std::string("LoadLibrary and DllGetClassObject ") + failed;
    HMODULE module = LoadLibraryW(dll.c_str());
    if (module == nullptr)
        return HRESULT_FROM_WIN32(GetLastError());
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    const auto getClassObject =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    if (getClassObject == nullptr)
        return E_NOINTERFACE;
    IClassFactory* factory = nullptr;
    result = getClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory));
    if (FAILED(result))
        return result;
    result = factory->CreateInstance(nullptr, __uuidof(IInitializeWithStream), reinterpret_cast<void**>(handler));
    factory->Release();
    return result;
}

// The bitmap as binary PPM, its pixels as GDI draws them; its size, or
// nothing when it is no 32-bit DIB section.
std::optional<std::pair<int, int>> WritePpm(HBITMAP bitmap, const std::wstring& path)
{
    DIBSECTION section{};
    if (GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBitsPixel != 32)
        return std::nullopt;
    const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // the top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<unsigned char> bits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != height)
        return std::nullopt;
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr)
        return std::nullopt;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        const unsigned char rgb[3] = {bits[i + 2], bits[i + 1], bits[i]};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
    return std::pair{width, height};
}

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (const wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

void Thumbnails(const std::wstring& folder, const std::wstring& path)
{
    const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    const std::size_t dot = name.rfind(L'.');
    const std::optional<Found> found = dot == std::wstring::npos ? std::nullopt : FindHandler(name.substr(dot));
    if (!found) {
        std::printf("%s: no handler\n", Narrow(name).c_str());
        return;
    }
    CLSID clsid{};
    const std::optional<std::wstring> dll = ClassesValue(L"CLSID\\" + found->clsid + L"\\InprocServer32");
    if (FAILED(CLSIDFromString(found->clsid.c_str(), &clsid)) || !dll) {
        std::printf("%s: no handler (%s has no InprocServer32)\n", Narrow(name).c_str(), Narrow(found->clsid).c_str());
        return;
    }
    std::string how;
    IInitializeWithStream* handler = nullptr;
    HRESULT result = MakeHandler(clsid, *dll, &handler, how);
    if (FAILED(result)) {
        std::printf("%s: %s not made (0x%08lx)\n", Narrow(name).c_str(), Narrow(found->clsid).c_str(),
                    static_cast<unsigned long>(result));
        return;
    }
    IStream* stream = nullptr;
    result = SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, FILE_ATTRIBUTE_NORMAL, FALSE,
                                    nullptr, &stream);
    if (SUCCEEDED(result)) {
        result = handler->Initialize(stream, STGM_READ);
        stream->Release();
    }
    std::string sizes;
    IThumbnailProvider* provider = nullptr;
    if (SUCCEEDED(result))
        result = handler->QueryInterface(__uuidof(IThumbnailProvider), reinterpret_cast<void**>(&provider));
    for (const UINT size : {256u, 96u}) {
        if (FAILED(result))
            break;
        HBITMAP bitmap = nullptr;
        WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
        result = provider->GetThumbnail(size, &bitmap, &alpha);
        if (FAILED(result))
            break;
        const auto written = WritePpm(bitmap, folder + L"\\" + name + L"." + std::to_wstring(size) + L".ppm");
        DeleteObject(bitmap);
        if (!written) {
            result = E_UNEXPECTED;
            break;
        }
        sizes += "; " + std::to_string(size) + ": " + std::to_string(written->first) + "x" +
                 std::to_string(written->second) + (alpha == WTSAT_UNKNOWN ? " (alpha unknown)" : "");
    }
    if (provider != nullptr)
        provider->Release();
    handler->Release();
    if (FAILED(result))
        std::printf("%s: declined (0x%08lx)\n", Narrow(name).c_str(), static_cast<unsigned long>(result));
    else
        std::printf("%s: %s in %s from %s, made by %s%s\n", Narrow(name).c_str(), Narrow(found->clsid).c_str(),
                    Narrow(*dll).c_str(), Narrow(found->key).c_str(), how.c_str(), sizes.c_str());
}

}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "Usage: explorer_thumbnail OUTPUT_FOLDER FILE...\n");
        return 2;
    }
    // Explorer's thumbnail handlers live in single-threaded apartments.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    for (int i = 2; i < argc; ++i) {
        Thumbnails(argv[1], argv[i]);
        std::fflush(stdout);
    }
    CoUninitialize();
    return 0;
}
