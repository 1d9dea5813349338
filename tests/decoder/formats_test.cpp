// Formats and palettes: which format a file is read as, and each format's
// picture, in indices and in colours, against the closed form.
#include "cells.h"
#include "formats.h"
#include "support/FormatsClosedForm.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using closed_form::Bytes;
using screen::Colours;
using screen::Formats;

Bytes RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random() & 0xFF);
    return bytes;
}

std::span<const std::byte> AsBytes(const Bytes& bytes) { return std::as_bytes(std::span(bytes)); }

// `body` behind a +3DOS header that is valid, or spoiled at byte `spoil`;
// with `length`, that in its length field rather than the file's (the
// checksum kept right).
Bytes WithPlus3DosHeader(const Bytes& body, int spoil = -1, std::optional<std::uint64_t> length = std::nullopt)
{
    Bytes file(128, 0);
    const std::string signature = "PLUS3DOS\x1A";
    std::copy(signature.begin(), signature.end(), file.begin());
    file[9] = 1;  // issue
    file[10] = 0;  // version
    if (!length)
        length = 128 + body.size();
    for (int i = 0; i < 4; ++i)
        file[static_cast<std::size_t>(11 + i)] = static_cast<std::uint8_t>(*length >> (8 * i));
    file[15] = 3;  // BASIC header: CODE
    file[127] = static_cast<std::uint8_t>(std::accumulate(file.begin(), file.begin() + 127, 0u) & 0xFF);
    if (spoil >= 0)
        file[static_cast<std::size_t>(spoil)] ^= 0x01;
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::string FormatOf(const std::string& ending, const Bytes& file, Formats formats)
{
    return std::string(screen::Recognise(ending, AsBytes(file), formats).kind->name);
}

TEST(Recognise, ByEndingAndExactLength)
{
    // The screen choice reads ".scr" as the screen alone; other endings say
    // what a file is under either choice.
    struct Case {
        std::string ending;
        std::size_t length;
        std::string all;  // read as, with every format
        std::string screenChoice;  // read as, with the screen alone chosen
    };
    const std::vector<Case> cases = {
        {"scr", 6912, "screen", "screen"},
        {"scr", 6911, "screen", "screen"},
        {"scr", 6913, "screen", "screen"},
        {"scr", 0, "screen", "screen"},
        {"scr", 6976, "ulaplus", "screen"},
        {"scr", 6975, "screen", "screen"},
        {"scr", 6977, "screen", "screen"},
        {"scr", 12288, "timex-hicolour", "screen"},
        {"scr", 12289, "timex-hires", "screen"},
        {"scr", 12290, "screen", "screen"},
        {"mlt", 12288, "multicolour-8x1", "multicolour-8x1"},
        {"mlt", 12289, "screen", "screen"},
        {"mlt", 6912, "screen", "screen"},
        {"ifl", 9216, "multicolour-8x2", "multicolour-8x2"},
        {"ifl", 9215, "screen", "screen"},
        {"img", 13824, "gigascreen", "gigascreen"},
        {"img", 13825, "screen", "screen"},
        {"img", 6912, "screen", "screen"},
        {"", 6976, "screen", "screen"},
        {"dat", 12288, "screen", "screen"},
        {"mlt", 6976, "screen", "screen"},
        {"scr", screen::ReadSize("scr"), "screen", "screen"},
        {"shc", 12288, "next-hicolour", "next-hicolour"},
        {"shc", 6912, "screen", "screen"},
        {"shr", 12289, "next-hires", "next-hires"},
        {"shr", 12288, "screen", "screen"},
        {"nxi", 49152, "layer2", "layer2"},
        {"nxi", 49664, "layer2-palette", "layer2-palette"},
        {"nxi", 49153, "screen", "screen"},
        {"nxi", 6912, "screen", "screen"},
        {"scr", 49152, "screen", "screen"},
    };
    for (const Case& c : cases) {
        const Bytes file(c.length, 0x38);
        EXPECT_EQ(FormatOf(c.ending, file, Formats::All), c.all) << c.ending << " " << c.length;
        EXPECT_EQ(FormatOf(c.ending, file, Formats::Screen), c.screenChoice) << c.ending << " " << c.length;
    }
}

TEST(Recognise, EndingsInAnyCase)
{
    EXPECT_EQ(screen::EndingOf(std::string_view("Game.SCR")), "scr");
    EXPECT_EQ(screen::EndingOf(std::wstring_view(L"a.b.MlT")), "mlt");
    EXPECT_EQ(screen::EndingOf(std::string_view("noending")), "");
    EXPECT_EQ(screen::EndingOf(std::string_view("a.sc\xC3\xA9")), "");
    for (const char* ending : {"scr", "mlt", "ifl", "img", "shc", "shr", "nxi"})
        EXPECT_TRUE(screen::IsScreenEnding(ending, Formats::All)) << ending;
    EXPECT_TRUE(screen::IsScreenEnding("scr", Formats::Screen));
    for (const char* ending : {"mlt", "ifl", "img", "shc", "shr", "nxi"})
        EXPECT_FALSE(screen::IsScreenEnding(ending, Formats::Screen)) << ending;
    EXPECT_FALSE(screen::IsScreenEnding("png", Formats::All));
}

// A valid header is skipped, and the rest read by the usual rules; any
// check failing reads the file as it stands.
TEST(Recognise, Plus3DosHeader)
{
    const Bytes screenBody = RandomBytes(6912, 1);
    for (const Formats formats : {Formats::Screen, Formats::All}) {
        const screen::Recognised valid = screen::Recognise("scr", AsBytes(WithPlus3DosHeader(screenBody)), formats);
        EXPECT_EQ(valid.offset, 128u);
        EXPECT_EQ(valid.kind->name, "screen");
    }
    const screen::Recognised ulaplus =
        screen::Recognise("scr", AsBytes(WithPlus3DosHeader(RandomBytes(6976, 2))), Formats::All);
    EXPECT_EQ(ulaplus.offset, 128u);
    EXPECT_EQ(ulaplus.kind->name, "ulaplus");
    EXPECT_EQ(FormatOf("img", WithPlus3DosHeader(RandomBytes(13824, 3)), Formats::All), "gigascreen");

    // Signature, the 0x1A byte, each length byte, the checksum, and bytes
    // the checksum covers, the last of them too.
    for (const int spoil : {0, 7, 8, 11, 12, 13, 14, 127, 60, 126}) {
        const Bytes file = WithPlus3DosHeader(screenBody, spoil);
        EXPECT_EQ(screen::Recognise("scr", AsBytes(file), Formats::All).offset, 0u) << "byte " << spoil;
    }
    // A length other than the whole file's, header and all.
    const std::uint64_t whole = 128 + screenBody.size();
    for (const std::uint64_t length : {std::uint64_t{0}, whole - 1, whole + 1, std::uint64_t{screenBody.size()}}) {
        const Bytes file = WithPlus3DosHeader(screenBody, -1, length);
        EXPECT_EQ(screen::Recognise("scr", AsBytes(file), Formats::All).offset, 0u) << "length " << length;
    }
    // A file of an ending's read size (13953 bytes for ".img") may be the
    // start of a longer one, whose length no header can be checked against:
    // read as it stands. One byte less is the longest read whole.
    for (const std::string_view ending : screen::Endings()) {
        if (screen::GameKind(ending) != nullptr)
            continue;
        const std::size_t readSize = screen::ReadSize(ending);
        const Bytes longest = WithPlus3DosHeader(RandomBytes(readSize - 129, 4));
        const Bytes longer = WithPlus3DosHeader(RandomBytes(readSize - 128, 4));
        EXPECT_EQ(screen::Recognise(ending, AsBytes(longest), Formats::All).offset, 128u) << ending;
        EXPECT_EQ(screen::Recognise(ending, AsBytes(longer), Formats::All).offset, 0u) << ending;
    }
    Bytes truncated = WithPlus3DosHeader(screenBody);
    truncated.pop_back();
    EXPECT_EQ(screen::Recognise("scr", AsBytes(truncated), Formats::Screen).offset, 0u);
    const Bytes headerOnly = WithPlus3DosHeader({});
    EXPECT_EQ(screen::Recognise("scr", AsBytes(headerOnly), Formats::Screen).offset, 128u);
}

closed_form::Picture Indexed(const screen::Recognised& recognised, const Bytes& file,
                             const screen::DecodeChoices& choices)
{
    const screen::IndexedPicture decoded = screen::DecodeIndexed(recognised, AsBytes(file), choices);
    closed_form::Picture picture{decoded.width, decoded.height, {}};
    for (const std::uint8_t index : decoded.indices) {
        EXPECT_LT(index, decoded.palette.size());
        picture.pixels.push_back(decoded.palette.at(index));
    }
    return picture;
}

closed_form::Picture Coloured(const screen::Recognised& recognised, const Bytes& file,
                              const screen::DecodeChoices& choices, screen::TopByte top)
{
    closed_form::Picture picture{recognised.layout().width, recognised.layout().height, {}};
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    screen::DecodeColours(recognised, AsBytes(file), choices, top, picture.pixels);
    if (top == screen::TopByte::Opaque)
        for (std::uint32_t& pixel : picture.pixels) {
            EXPECT_EQ(pixel >> 24, 0xFFu);
            pixel &= 0xFFFFFF;
        }
    return picture;
}

void ExpectSamePicture(const closed_form::Picture& actual, const closed_form::Picture& expected)
{
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
        ASSERT_EQ(actual.pixels[i], expected.pixels[i])
            << std::hex << "pixel (" << std::dec << i % static_cast<std::size_t>(expected.width) << ", "
            << i / static_cast<std::size_t>(expected.width) << ")";
}

// Every format, in both colours and both flash phases, from random bytes:
// indices through the palette and colours alike equal the closed form, on
// the widest vectors this processor has and on four-lane ones.
class Decode : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam() && !screen::detail::WideCells())
            GTEST_SKIP() << "this processor has no wider vectors";
        screen::detail::narrowCellsOnly = !GetParam();
    }
    void TearDown() override { screen::detail::narrowCellsOnly = false; }
};

INSTANTIATE_TEST_SUITE_P(Vectors, Decode, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Widest" : "FourLanes"; });

TEST_P(Decode, EveryFormatEqualsTheClosedForm)
{
    struct Case {
        std::string format;
        std::string ending;
        std::size_t length;
    };
    // Every picture kind of the table at its length, and screens short and
    // long (game files have tests of their own).
    std::vector<Case> cases = {{"screen", "scr", 3000}, {"screen", "scr", 7000}};
    for (const screen::Kind& kind : screen::Kinds())
        if (kind.container == nullptr)
            cases.push_back({std::string(kind.name), std::string(kind.ending),
                         kind.size == screen::kAnySize ? screen::kFileSize : kind.size});
    unsigned seed = 100;
    for (const Case& c : cases)
        for (int n = 0; n < 4; ++n) {
            const Bytes file = n == 3 ? WithPlus3DosHeader(RandomBytes(c.length, ++seed)) : RandomBytes(c.length, ++seed);
            const screen::Recognised recognised = screen::Recognise(c.ending, AsBytes(file), Formats::All);
            ASSERT_EQ(recognised.kind->name, c.format);
            for (const Colours colours : {Colours::Plain, Colours::Spectrum})
                for (const bool phase : {false, true}) {
                    SCOPED_TRACE(c.format + " " + std::to_string(c.length) + " " + std::string(screen::Name(colours)) +
                                 (phase ? " flash phase" : "") + " file " + std::to_string(n));
                    const closed_form::Picture expected =
                        closed_form::Decode(c.format, file, {colours == Colours::Spectrum, phase});
                    ExpectSamePicture(Indexed(recognised, file, {colours, phase}), expected);
                    ExpectSamePicture(Coloured(recognised, file, {colours, phase}, screen::TopByte::Zero), expected);
                    ExpectSamePicture(Coloured(recognised, file, {colours, phase}, screen::TopByte::Opaque), expected);
                }
        }
}

TEST(Palettes, TheMachinesColours)
{
    const std::span<const screen::Pixel> plain = screen::BasePalette(Colours::Plain);
    ASSERT_EQ(plain.size(), 8u);
    EXPECT_EQ(plain[2], 0xFF0000u);
    const std::span<const screen::Pixel> spectrum = screen::BasePalette(Colours::Spectrum);
    ASSERT_EQ(spectrum.size(), 16u);
    const std::vector<screen::Pixel> expected = {0x000000, 0x0000D7, 0xD70000, 0xD700D7, 0x00D700, 0x00D7D7,
                                                 0xD7D700, 0xD7D7D7, 0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
                                                 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};
    EXPECT_EQ(std::vector<screen::Pixel>(spectrum.begin(), spectrum.end()), expected);
}

TEST(Palettes, UlaPlusLevelsAndBlue)
{
    Bytes file(6976, 0);
    // Cell 0: INK 1, PAPER 0, BRIGHT, FLASH: bank 48; all pixels set.
    std::fill_n(file.begin(), 6144, 0xFF);
    file[6144] = 0xC1;
    file[6912 + 48 + 1] = 0b101'011'01;  // green 5, red 3, blue 01 -> 011
    const closed_form::Picture picture =
        Indexed(screen::Recognise("scr", AsBytes(file), Formats::All), file, {Colours::Spectrum, true});
    // round(255 v / 7): 3 -> 109, 5 -> 182; blue 3 -> 109. Nothing flashes.
    EXPECT_EQ(picture.pixels[0], 0x6DB66Du);
}

TEST(Flashes, OnlyFlashCellsInTheSpectrumColours)
{
    Bytes file(6912, 0);
    const auto flashes = [](const std::string& ending, const Bytes& f, Colours colours) {
        return screen::Flashes(screen::Recognise(ending, AsBytes(f), Formats::All), AsBytes(f), colours);
    };
    EXPECT_FALSE(flashes("scr", file, Colours::Spectrum));
    file[6912 - 1] = 0x80;
    EXPECT_TRUE(flashes("scr", file, Colours::Spectrum));
    EXPECT_FALSE(flashes("scr", file, Colours::Plain));
    file[100] = 0x80;  // a pixel byte, not an attribute
    file[6912 - 1] = 0;
    EXPECT_FALSE(flashes("scr", file, Colours::Spectrum));
    EXPECT_FALSE(flashes("scr", Bytes(6144, 0xFF), Colours::Spectrum));  // missing attributes are 0x07

    Bytes ulaplus(6976, 0x80);
    EXPECT_FALSE(flashes("scr", ulaplus, Colours::Spectrum));
    Bytes hires(12289, 0x80);
    EXPECT_FALSE(flashes("scr", hires, Colours::Spectrum));
    Bytes mlt(12288, 0);
    mlt[12287] = 0x80;
    EXPECT_TRUE(flashes("mlt", mlt, Colours::Spectrum));
    Bytes gigascreen(13824, 0);
    gigascreen[13823] = 0x80;  // the second frame's last attribute
    EXPECT_TRUE(flashes("img", gigascreen, Colours::Spectrum));
}

TEST(OtherFormats, NamedByTheirBeginnings)
{
    const auto begins = [](std::string head, std::size_t size = 6912) {
        Bytes file(size, 0x55);
        std::copy(head.begin(), head.end(), file.begin());
        return file;
    };
    struct Case {
        const char* name;
        Bytes file;
        bool other;  // begins like another format, named or not
        bool screenByContent;
    };
    // "BM", the file's size, reserved zeros, where the pixels start, and the
    // info header's size, which tells a BMP.
    const auto bmp = [&begins](char infoSize) {
        return begins(std::string("BM\x36\x1B\0\0\0\0\0\0\x36\0\0\0", 14) + std::string{infoSize, 0, 0, 0});
    };
    const std::vector<Case> cases = {
        {"PNG", begins("\x89PNG\r\n\x1A\n"), true, false},
        {"MZ", begins("MZ"), true, false},
        {"ICNS", begins("icns"), true, false},
        {"Photoshop", begins("8BPS"), true, false},
        {"QOI", begins("qoif"), true, false},
        {"XCF", begins("gimp xcf v011"), true, false},
        {"MNG", begins("\x8AMNG\r\n\x1A\n"), true, false},
        {"EPS", begins("%!PS-Adobe-3.0 EPSF-3.0"), true, false},
        {"SVG", begins("<?xml version"), true, false},
        {"compressed SVG", begins("\x1F\x8B\x08"), true, false},
        {"Fujifilm raw", begins("FUJIFILMCCD-RAW 0201"), true, false},
        {"HEIF", begins(std::string("\0\0\0\x18" "ftypheic", 12)), true, false},
        {"BMP, OS/2 1.x header", bmp(12), true, false},
        {"BMP, Windows 3 header", bmp(40), true, false},
        {"BMP, with its masks", bmp(52), true, false},
        {"BMP, with its alpha mask", bmp(56), true, false},
        {"BMP, OS/2 2.x header", bmp(64), true, false},
        {"BMP, version 4 header", bmp(108), true, false},
        {"BMP, version 5 header (GIMP's)", bmp(124), true, false},
        {"BM, no known header", bmp(41), false, false},
        {"bare BM", begins("BM"), false, false},
        {"ICO", begins(std::string("\0\0\1\0\1\0", 6)), true, false},
        {"no ICO images", begins(std::string("\0\0\1\0\0\0", 6)), false, false},
        {"PPM", begins("P6\n"), false, false},
        {"screen", begins(""), false, true},
        {"screen, 6913 bytes", begins("", 6913), false, false},
        {"+3DOS screen", WithPlus3DosHeader(RandomBytes(6912, 9)), false, true},
        {"+3DOS ULAplus", WithPlus3DosHeader(RandomBytes(6976, 9)), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen::BeginsLikeOtherFormat(AsBytes(c.file)), c.other) << c.name;
        EXPECT_EQ(screen::IsScreenByContent(AsBytes(c.file).first(128), c.file.size()), c.screenByContent) << c.name;
    }
}

}  // namespace
