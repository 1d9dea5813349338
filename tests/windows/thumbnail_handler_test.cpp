// Explorer's thumbnail handler as Explorer uses it: the DLL loaded, its
// class made through DllGetClassObject, handed a file as a stream and asked
// for bitmaps. Pictures against the screen's definition (closed form) and
// against the freedesktop thumbnailer's; what it declines; how much of a
// stream it reads; COM's rules for an in-process server.
#include "HandlerClsid.h"
#include "TestStream.h"
#include "Thumbnail.h"
#include "support/ClosedForm.h"

#include "formats.h"
#include "screen.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <propsys.h>
#include <thumbcache.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();

// The DLL, loaded once for every test.
HMODULE Dll()
{
    static const HMODULE dll = LoadLibraryA(ORVANE_THUMBNAIL_HANDLER);
    return dll;
}

template <typename Function>
Function Export(const char* name)
{
    const FARPROC address = Dll() != nullptr ? GetProcAddress(Dll(), name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

// Releases a COM pointer when it goes.
template <typename Interface>
struct Held {
    Interface* p = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (p != nullptr)
            p->Release();
    }
    Interface* operator->() const { return p; }
    void** out() { return reinterpret_cast<void**>(&p); }
};

void MakeFactory(Held<IClassFactory>& factory)
{
    const auto getClassObject = Export<GetClassObject>("DllGetClassObject");
    ASSERT_NE(getClassObject, nullptr) << "no DllGetClassObject in " << ORVANE_THUMBNAIL_HANDLER;
    ASSERT_EQ(getClassObject(kThumbnailHandlerClsid, __uuidof(IClassFactory), factory.out()), S_OK);
}

void MakeHandler(Held<IInitializeWithStream>& handler)
{
    Held<IClassFactory> factory;
    ASSERT_NO_FATAL_FAILURE(MakeFactory(factory));
    ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(IInitializeWithStream), handler.out()), S_OK);
}

// A screen with something in every cell, no FLASH.
std::vector<std::byte> RandomScreen()
{
    std::mt19937 random(5);
    std::vector<std::byte> file(screen::kFileSize);
    for (std::byte& b : file)
        b = static_cast<std::byte>(random() & 0x7F);
    return file;
}

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows from the top
};

// The bitmap's pixels as GDI draws them, asked for top row first whatever
// the bitmap's own order; fails on any but a 32-bit DIB section.
Bitmap Read(HBITMAP handle)
{
    DIBSECTION section{};
    Bitmap bitmap;
    EXPECT_EQ(GetObjectW(handle, sizeof(section), &section), static_cast<int>(sizeof(section))) << "not a DIB section";
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    if (section.dsBm.bmBitsPixel != 32)
        return bitmap;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = section.dsBm.bmWidth;
    info.bmiHeader.biHeight = -section.dsBm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(section.dsBm.bmWidth) *
                                      static_cast<std::size_t>(section.dsBm.bmHeight));
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, handle, 0, static_cast<UINT>(section.dsBm.bmHeight), pixels.data(), &info,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(rows, section.dsBm.bmHeight);
    bitmap.width = section.dsBm.bmWidth;
    bitmap.height = section.dsBm.bmHeight;
    bitmap.pixels = std::move(pixels);
    return bitmap;
}

// The handler's bitmap of `file` named `name` at `size`; its result, and
// the bitmap when it gave one.
HRESULT Thumbnail(const std::vector<std::byte>& file, const std::wstring& name, UINT size, Bitmap& bitmap,
                  WTS_ALPHATYPE* alpha = nullptr)
{
    Held<IInitializeWithStream> handler;
    MakeHandler(handler);
    if (handler.p == nullptr)
        return E_FAIL;
    auto* stream = new TestStream(file, {name});
    HRESULT result = handler->Initialize(stream, STGM_READ);
    stream->Release();
    if (FAILED(result))
        return result;
    Held<IThumbnailProvider> provider;
    EXPECT_EQ(handler->QueryInterface(__uuidof(IThumbnailProvider), provider.out()), S_OK);
    HBITMAP handle = nullptr;
    WTS_ALPHATYPE type = WTSAT_UNKNOWN;
    result = provider->GetThumbnail(size, &handle, &type);
    if (alpha != nullptr)
        *alpha = type;
    if (SUCCEEDED(result)) {
        EXPECT_NE(handle, nullptr);
        bitmap = Read(handle);
        DeleteObject(handle);
    } else {
        EXPECT_EQ(handle, nullptr) << "a bitmap with a failure";
    }
    return result;
}

std::uint32_t Mean(std::initializer_list<std::uint32_t> colours)
{
    std::uint32_t mean = 0;
    for (const int shift : {0, 8, 16}) {
        std::uint32_t sum = 0;
        for (const std::uint32_t c : colours)
            sum += (c >> shift) & 0xFF;
        mean |= ((sum + static_cast<std::uint32_t>(colours.size()) / 2) / static_cast<std::uint32_t>(colours.size()))
                << shift;
    }
    return mean;
}

// What each pixel of the screen at a size should be, from the screen's
// definition: 0x00RRGGBB at (x, y), or nothing to say.
struct SizeCase {
    const char* what;
    UINT asked;
    int width, height;
    std::uint32_t (*expected)(const std::vector<std::byte>& file, int x, int y);
};

class SizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeTest, IsTheLargestFourByThreePictureInTheSquare)
{
    const SizeCase& c = GetParam();
    const std::vector<std::byte> file = RandomScreen();
    Bitmap bitmap;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    ASSERT_EQ(Thumbnail(file, L"C:\\pictures\\Game.SCR", c.asked, bitmap, &alpha), S_OK);
    ASSERT_EQ(bitmap.width, c.width);
    ASSERT_EQ(bitmap.height, c.height);
    EXPECT_TRUE(alpha == WTSAT_RGB || alpha == WTSAT_ARGB);

    // Every pixel opaque, and as the freedesktop thumbnailer makes it.
    const std::vector<screen::Pixel> thumbnailer =
        thumbnail::Pixels(thumbnail::Fitted(file, "scr", {}, std::min(c.width, thumbnail::kMaxSize)));
    ASSERT_EQ(thumbnailer.size(), bitmap.pixels.size());
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        ASSERT_EQ(bitmap.pixels[i] >> 24, 0xFFu) << "pixel " << i << " not opaque";
        ASSERT_EQ(bitmap.pixels[i] & 0xFFFFFF, thumbnailer[i]) << "pixel " << i;
    }
    if (c.expected == nullptr)
        return;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            ASSERT_EQ(bitmap.pixels[static_cast<std::size_t>(y * c.width + x)] & 0xFFFFFF, c.expected(file, x, y))
                << "(" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeTest,
    testing::Values(
        SizeCase{"natural", 256, 256, 192, [](const std::vector<std::byte>& f, int x, int y) { return closed_form::Pixel(f, x, y); }},
        // Smaller: smoothed, each pixel the mean of the square it covers.
        SizeCase{"half", 128, 128, 96,
                 [](const std::vector<std::byte>& f, int x, int y) {
                     return Mean({closed_form::Pixel(f, 2 * x, 2 * y), closed_form::Pixel(f, 2 * x + 1, 2 * y),
                                  closed_form::Pixel(f, 2 * x, 2 * y + 1), closed_form::Pixel(f, 2 * x + 1, 2 * y + 1)});
                 }},
        SizeCase{"medium icons", 96, 96, 72, nullptr},
        SizeCase{"small icons", 16, 16, 12, nullptr},
        // Larger: sharp, each pixel the one under its top left corner.
        SizeCase{"double", 512, 512, 384,
                 [](const std::vector<std::byte>& f, int x, int y) { return closed_form::Pixel(f, x / 2, y / 2); }},
        SizeCase{"extra large", 1000, 1000, 750,
                 [](const std::vector<std::byte>& f, int x, int y) {
                     return closed_form::Pixel(f, x * 256 / 1000, y * 192 / 750);
                 }},
        // Outside what the pipeline fits, the nearest it does.
        SizeCase{"tiny", 2, 4, 3, nullptr}, SizeCase{"huge", 5000, 4096, 3072, nullptr}),
    [](const testing::TestParamInfo<SizeCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// A file of `size` bytes that begins with `text` (NULs included), zeros after.
template <std::size_t N>
std::vector<std::byte> Bytes(const char (&text)[N], std::size_t size)
{
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i + 1 < N && i < size; ++i)
        bytes[i] = static_cast<std::byte>(text[i]);
    return bytes;
}

// Files the handler gives no thumbnail of, whether it declines them at
// once (Initialize) or on being asked (GetThumbnail).
struct DeclinedCase {
    const char* what;
    std::vector<std::byte> file;
    std::wstring name;
    bool atOnce;
};

class DeclinedTest : public testing::TestWithParam<DeclinedCase> {};

TEST_P(DeclinedTest, GivesAnErrorAndNoBitmap)
{
    const DeclinedCase& c = GetParam();
    Held<IInitializeWithStream> handler;
    ASSERT_NO_FATAL_FAILURE(MakeHandler(handler));
    auto* stream = new TestStream(c.file, {c.name});
    const HRESULT initialized = handler->Initialize(stream, STGM_READ);
    stream->Release();
    if (c.atOnce) {
        EXPECT_TRUE(FAILED(initialized));
        return;
    }
    ASSERT_EQ(initialized, S_OK);
    Held<IThumbnailProvider> provider;
    ASSERT_EQ(handler->QueryInterface(__uuidof(IThumbnailProvider), provider.out()), S_OK);
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    EXPECT_TRUE(FAILED(provider->GetThumbnail(256, &bitmap, &alpha)));
    EXPECT_EQ(bitmap, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeclinedTest,
    testing::Values(
        // A screensaver is a program: "MZ", at the screen's very length too.
        DeclinedCase{"screensaver", Bytes("MZ\x90\0\3\0\0\0\4\0\0\0\xFF\xFF\0\0\xB8\0", 120000), L"Mystify.scr", true},
        DeclinedCase{"screensaver of a screen's length", Bytes("MZ\x90\0\3\0\0\0\4\0\0\0\xFF\xFF\0\0\xB8\0", 6912),
                     L"a.scr", true},
        DeclinedCase{"PNG under a screen's name", Bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 6912), L"a.scr", true},
        DeclinedCase{"an ending not in the table", Bytes("", 6912), L"notes.txt", true},
        DeclinedCase{"a stream with no name", Bytes("", 6912), L"", true},
        DeclinedCase{"a tape without a screen", Bytes("\x13\0\0\3name      \0\x1B\0\0\x80", 21), L"game.tap", false},
        DeclinedCase{"an empty snapshot", {}, L"game.sna", false}),
    [](const testing::TestParamInfo<DeclinedCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The stream is read once, when the handler is handed it, and no further
// than the pipeline reads a file of its ending: a file that keeps coming
// (a device, a share that streams) cannot hold Explorer.
TEST(StreamReading, StopsWhereThePipelineStops)
{
    for (const std::string ending : {"scr", "nxi", "tzx", "$c"}) {
        Held<IInitializeWithStream> handler;
        ASSERT_NO_FATAL_FAILURE(MakeHandler(handler));
        auto* stream = new TestStream(RandomScreen(), {L"endless." + std::wstring(ending.begin(), ending.end()), 4096, true});
        ASSERT_EQ(handler->Initialize(stream, STGM_READ), S_OK) << ending;
        EXPECT_EQ(stream->bytesRead(), screen::ReadSize(ending)) << ending;
        const int reads = stream->reads();
        Held<IThumbnailProvider> provider;
        ASSERT_EQ(handler->QueryInterface(__uuidof(IThumbnailProvider), provider.out()), S_OK);
        HBITMAP bitmap = nullptr;
        WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
        provider->GetThumbnail(96, &bitmap, &alpha);
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        EXPECT_EQ(stream->reads(), reads) << ending << ": read again when asked for a thumbnail";
        stream->Release();
    }
}

TEST(StreamReading, ReadsASlowStreamWhole)
{
    // A share that gives a few bytes at a time: the whole screen still.
    const std::vector<std::byte> file = RandomScreen();
    Held<IInitializeWithStream> handler;
    ASSERT_NO_FATAL_FAILURE(MakeHandler(handler));
    auto* stream = new TestStream(file, {L"slow.scr", 1000});
    ASSERT_EQ(handler->Initialize(stream, STGM_READ), S_OK);
    stream->Release();
    Held<IThumbnailProvider> provider;
    ASSERT_EQ(handler->QueryInterface(__uuidof(IThumbnailProvider), provider.out()), S_OK);
    HBITMAP handle = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    ASSERT_EQ(provider->GetThumbnail(256, &handle, &alpha), S_OK);
    const Bitmap bitmap = Read(handle);
    DeleteObject(handle);
    ASSERT_EQ(bitmap.pixels.size(), 256u * 192u);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(bitmap.pixels[static_cast<std::size_t>(y * 256 + x)] & 0xFFFFFF, closed_form::Pixel(file, x, y));
}

TEST(Com, HandlerAnswersForItsInterfacesOnly)
{
    Held<IInitializeWithStream> handler;
    ASSERT_NO_FATAL_FAILURE(MakeHandler(handler));
    for (const IID& iid : {__uuidof(IUnknown), __uuidof(IInitializeWithStream), __uuidof(IThumbnailProvider)}) {
        Held<IUnknown> answer;
        EXPECT_EQ(handler->QueryInterface(iid, answer.out()), S_OK);
        EXPECT_NE(answer.p, nullptr);
    }
    for (const IID& iid : {__uuidof(IStream), __uuidof(IClassFactory), __uuidof(IInitializeWithFile)}) {
        void* answer = &answer;
        EXPECT_EQ(handler->QueryInterface(iid, &answer), E_NOINTERFACE);
        EXPECT_EQ(answer, nullptr);
    }
    // One identity: IUnknown from either interface is the same object.
    Held<IThumbnailProvider> provider;
    ASSERT_EQ(handler->QueryInterface(__uuidof(IThumbnailProvider), provider.out()), S_OK);
    Held<IUnknown> first, second;
    ASSERT_EQ(handler->QueryInterface(__uuidof(IUnknown), first.out()), S_OK);
    ASSERT_EQ(provider->QueryInterface(__uuidof(IUnknown), second.out()), S_OK);
    EXPECT_EQ(first.p, second.p);
}

TEST(Com, HandlerKeepsToTheOrderOfItsCalls)
{
    Held<IInitializeWithStream> handler;
    ASSERT_NO_FATAL_FAILURE(MakeHandler(handler));
    Held<IThumbnailProvider> provider;
    ASSERT_EQ(handler->QueryInterface(__uuidof(IThumbnailProvider), provider.out()), S_OK);
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    EXPECT_EQ(provider->GetThumbnail(256, &bitmap, &alpha), E_UNEXPECTED);
    EXPECT_EQ(handler->Initialize(nullptr, STGM_READ), E_INVALIDARG);
    auto* stream = new TestStream(RandomScreen(), {L"a.scr"});
    EXPECT_EQ(handler->Initialize(stream, STGM_READ), S_OK);
    EXPECT_EQ(handler->Initialize(stream, STGM_READ), HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));
    stream->Release();
    EXPECT_EQ(provider->GetThumbnail(256, nullptr, &alpha), E_POINTER);
    EXPECT_EQ(provider->GetThumbnail(0, &bitmap, &alpha), E_INVALIDARG);
}

TEST(Com, DllStaysWhileItsObjectsOrLocksDo)
{
    const auto canUnloadNow = Export<CanUnloadNow>("DllCanUnloadNow");
    ASSERT_NE(canUnloadNow, nullptr);
    EXPECT_EQ(canUnloadNow(), S_OK);
    {
        Held<IClassFactory> factory;
        ASSERT_NO_FATAL_FAILURE(MakeFactory(factory));
        EXPECT_EQ(canUnloadNow(), S_FALSE) << "with a class factory";
        Held<IThumbnailProvider> provider;
        ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(IThumbnailProvider), provider.out()), S_OK);
        ASSERT_EQ(factory->LockServer(TRUE), S_OK);
        factory.p->Release();
        factory.p = nullptr;
        EXPECT_EQ(canUnloadNow(), S_FALSE) << "with a handler and a lock";
        provider.p->Release();
        provider.p = nullptr;
        EXPECT_EQ(canUnloadNow(), S_FALSE) << "with a lock";
        Held<IClassFactory> again;
        ASSERT_NO_FATAL_FAILURE(MakeFactory(again));
        ASSERT_EQ(again->LockServer(FALSE), S_OK);
    }
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST(Com, FactoryMakesOnlyItsOwnClassUnaggregated)
{
    const auto getClassObject = Export<GetClassObject>("DllGetClassObject");
    ASSERT_NE(getClassObject, nullptr);
    void* object = &object;
    EXPECT_EQ(getClassObject(__uuidof(IUnknown), __uuidof(IClassFactory), &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    Held<IClassFactory> factory;
    ASSERT_NO_FATAL_FAILURE(MakeFactory(factory));
    Held<IUnknown> outer;
    ASSERT_EQ(factory->QueryInterface(__uuidof(IUnknown), outer.out()), S_OK);
    object = &object;
    EXPECT_EQ(factory->CreateInstance(outer.p, __uuidof(IUnknown), &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    // A reference each AddRef, the object gone at the last Release.
    Held<IThumbnailProvider> provider;
    ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(IThumbnailProvider), provider.out()), S_OK);
    EXPECT_EQ(provider->AddRef(), 2u);
    EXPECT_EQ(provider->Release(), 1u);
}

}  // namespace
