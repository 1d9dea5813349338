// Decoder tests: fixed cases, a property test against the closed form, and
// every short length (run under AddressSanitizer in CI to catch over-reads).
#include "screen.h"
#include "decode_paths.h"
#include "support/ClosedForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using screen::Pixel;
using Bytes = std::vector<std::byte>;
using Bitmap = std::vector<Pixel>;

constexpr Pixel kBlack = 0x00000000;
constexpr Pixel kBlue = 0x000000FF;
constexpr Pixel kRed = 0x00FF0000;
constexpr Pixel kWhite = 0x00FFFFFF;

Bitmap Decode(const Bytes& file, screen::TopByte top = screen::TopByte::Zero)
{
    Bitmap out(screen::kPixelCount, 0xDEADBEEF);
    screen::Decode(file, std::span<Pixel, screen::kPixelCount>(out.data(), out.size()), top);
    return out;
}

Bytes Screen(std::uint8_t pixelByte, std::uint8_t attribute)
{
    Bytes file(screen::kFileSize, std::byte{pixelByte});
    std::fill(file.begin() + 6144, file.end(), std::byte{attribute});
    return file;
}

Bytes With(Bytes file, std::size_t offset, std::uint8_t value)
{
    file[offset] = std::byte{value};
    return file;
}

Bytes RandomBytes(std::mt19937& random, std::size_t size)
{
    Bytes bytes(size);
    for (auto& b : bytes)
        b = std::byte(random() & 0xFF);
    return bytes;
}

Pixel ClosedForm(const Bytes& file, int x, int y) { return closed_form::Pixel(file, x, y); }

struct DecodeCase {
    std::string name;
    Bytes file;
    std::function<Pixel(int x, int y)> expected;
};

std::vector<DecodeCase> DecodeCases()
{
    const Bytes whiteInk = Screen(0x00, 0x07);
    const auto topLeftCell = [](int x, int y) { return x < 8 && y < 8; };
    const auto inkAtRow = [](int row) {
        return [row](int x, int y) { return (y == row && x < 8) ? kWhite : kBlack; };
    };
    std::mt19937 random(7);
    const Bytes longFile = RandomBytes(random, 7000);
    const Bytes firstPart(longFile.begin(), longFile.begin() + 6912);

    Bytes bareMap(6144, std::byte{0});
    bareMap[0] = std::byte{0x80};

    return {
        {"all zero is black", Screen(0x00, 0x00), [](int, int) { return kBlack; }},
        {"white paper", Screen(0x00, 0x38), [](int, int) { return kWhite; }},
        {"red ink on blue paper in the top-left cell",
         With(With(Screen(0x00, 0x00), 0, 0x80), 6144, 0x0A),
         [=](int x, int y) {
             if (x == 0 && y == 0)
                 return kRed;
             return topLeftCell(x, y) ? kBlue : kBlack;
         }},
        {"byte 32 is row 8", With(whiteInk, 32, 0xFF), inkAtRow(8)},
        {"byte 256 is row 1", With(whiteInk, 256, 0xFF), inkAtRow(1)},
        {"byte 2048 is row 64", With(whiteInk, 2048, 0xFF), inkAtRow(64)},
        {"flash and bright are ignored", Screen(0xF0, 0xC7),
         [](int x, int) { return x % 8 < 4 ? kWhite : kBlack; }},
        {"bytes past 6911 are ignored", longFile,
         [firstPart](int x, int y) { return ClosedForm(firstPart, x, y); }},
        {"empty file is black", Bytes{}, [](int, int) { return kBlack; }},
        {"bare pixel map is white on black", bareMap,
         [](int x, int y) { return x == 0 && y == 0 ? kWhite : kBlack; }},
        {"missing attributes read as 0x07", With(Bytes(6145, std::byte{0xFF}), 6144, 0x0A),
         [](int x, int y) { return x < 8 && y < 8 ? kRed : kWhite; }},
        {"missing pixel bytes are clear", Bytes(100, std::byte{0xFF}),
         [](int x, int y) {
             const bool inFile = y == 0 || y == 8 || y == 16 || (y == 24 && x < 32);
             return inFile ? kWhite : kBlack;
         }},
    };
}

TEST(Decode, Cases)
{
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = Decode(c.file);
        int mismatches = 0;
        for (int y = 0; y < screen::kHeight && mismatches < 5; ++y)
            for (int x = 0; x < screen::kWidth && mismatches < 5; ++x)
                if (bitmap[y * 256 + x] != c.expected(x, y)) {
                    ++mismatches;
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                                  << bitmap[y * 256 + x] << ", expected " << c.expected(x, y);
                }
    }
}

TEST(Decode, EqualsClosedFormOnRandomScreens)
{
    std::mt19937 random(20261215);
    for (int n = 0; n < 300; ++n) {
        const Bytes file = RandomBytes(random, screen::kFileSize);
        const Bitmap bitmap = Decode(file);
        for (int y = 0; y < screen::kHeight; ++y)
            for (int x = 0; x < screen::kWidth; ++x)
                ASSERT_EQ(bitmap[y * 256 + x], ClosedForm(file, x, y))
                    << "screen " << n << " pixel (" << x << ", " << y << ")";
    }
}

TEST(Decode, OpaqueTopByteOnlySetsTheTopByte)
{
    std::mt19937 random(3);
    const Bytes file = RandomBytes(random, screen::kFileSize);
    const Bitmap plain = Decode(file);
    const Bitmap opaque = Decode(file, screen::TopByte::Opaque);
    for (std::size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(opaque[i], plain[i] | 0xFF000000) << "pixel " << i;
}

// Each length decodes as the file padded with clear pixels and 0x07
// attributes; the buffer is exactly that long, so a read past it is caught.
TEST(Decode, EveryLengthReadsOnlyWhatIsThere)
{
    std::mt19937 random(11);
    const Bytes whole = RandomBytes(random, screen::kFileSize + 1);
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        const Bytes file(whole.begin(), whole.begin() + length);
        Bytes padded = Screen(0x00, 0x07);
        std::copy_n(whole.begin(), std::min(length, screen::kFileSize), padded.begin());
        ASSERT_EQ(Decode(file), Decode(padded)) << "length " << length;
    }
}

// Each instruction-set path this processor runs gives the portable pixels.
// Screens in which every pixel byte meets every attribute: in screen s,
// cell c has attribute c + s and its lines the bytes 8c to 8c + 7 (mod 256).
std::vector<Bytes> EveryPixelByteWithEveryAttribute()
{
    std::vector<Bytes> files;
    for (unsigned s = 0; s < 256; ++s) {
        Bytes file(screen::kFileSize);
        for (int y = 0; y < screen::kHeight; ++y)
            for (std::size_t b = 0; b < screen::kBytesPerRow; ++b) {
                const std::size_t cell = static_cast<std::size_t>(y / 8) * screen::kBytesPerRow + b;
                file[screen::PixelRowOffset(y) + b] = static_cast<std::byte>((8 * cell + y % 8) & 0xFF);
                file[screen::AttributeRowOffset(y) + b] = static_cast<std::byte>((cell + s) & 0xFF);
            }
        files.push_back(std::move(file));
    }
    return files;
}

TEST(DecodePaths, AllEqualThePortableOne)
{
    std::mt19937 random(5);
    std::vector<Bytes> files = EveryPixelByteWithEveryAttribute();
    for (int n = 0; n < 50; ++n)
        files.push_back(RandomBytes(random, screen::kFileSize));
    files.push_back(Screen(0xFF, 0xFF));
    files.push_back(Screen(0x00, 0x00));
    std::vector<std::string> compared;
    for (const auto& path : screen::detail::DecodePaths()) {
        if (path.decode == screen::detail::DecodePortable)
            continue;
        if (!path.supported()) {
            std::printf("decode path %s: not supported here\n", path.name);
            continue;
        }
        SCOPED_TRACE(path.name);
        compared.push_back(path.name);
        for (const Bytes& file : files)
            for (const screen::TopByte top : {screen::TopByte::Zero, screen::TopByte::Opaque}) {
                Bitmap expected(screen::kPixelCount), actual(screen::kPixelCount);
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
                screen::detail::DecodePortable(bytes, expected.data(), static_cast<Pixel>(top));
                path.decode(bytes, actual.data(), static_cast<Pixel>(top));
                ASSERT_EQ(actual, expected);
            }
    }
#if defined(__aarch64__)
    // Every 64-bit ARM processor has NEON.
    EXPECT_NE(std::find(compared.begin(), compared.end(), "neon"), compared.end());
#endif
    if (compared.empty())
        GTEST_SKIP() << "this processor runs only the portable path";
}

}  // namespace
