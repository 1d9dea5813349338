// The file layer's part without Qt on Windows: the settings file, for the
// Explorer thumbnail handler, which loads no Qt.
#include "files_plain.h"

#include <windows.h>
#include <shlobj.h>

namespace files {

namespace {

// More than the few lines the window writes; a larger file is read only
// this far, so that a strange one cannot hold Explorer.
constexpr DWORD kLongestSettings = 64 * 1024;

// Where QSettings keeps a user's INI file on Windows.
std::wstring SettingsPath()
{
    PWSTR folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)))
        path = std::wstring(folder) + L"\\Orvane\\orvane.ini";
    CoTaskMemFree(folder);
    return path;
}

}  // namespace

std::string ReadUserSettings()
{
    const std::wstring path = SettingsPath();
    if (path.empty())
        return {};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string text(kLongestSettings, '\0');
    DWORD read = 0;
    if (!ReadFile(file, text.data(), kLongestSettings, &read, nullptr))
        read = 0;
    CloseHandle(file);
    text.resize(read);
    return text;
}

}  // namespace files
