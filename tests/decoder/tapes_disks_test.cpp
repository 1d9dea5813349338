// Tapes and TR-DOS disks: the screens of every sample (tests/read/tap, tzx,
// trd, scl, hobeta) against its <file>.screens, at most as many as wanted,
// and damaged files giving none (or those before the damage), never a crash.
#include "formats.h"
#include "games.h"
#include "pipeline.h"
#include "support/GameSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using game_samples::Bytes;
using game_samples::ReadFile;
using screen::Formats;

constexpr std::size_t kScreen = screen::kGameScreenSize;
const std::vector<std::string> kFolders = {"tap", "tzx", "trd", "scl", "hobeta"};

Bytes Text(std::string_view text)
{
    Bytes bytes(text.size());
    std::transform(text.begin(), text.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
    return bytes;
}

Bytes Concatenated(const std::vector<screen::Inner>& screens)
{
    Bytes all;
    for (const screen::Inner& inner : screens)
        all.insert(all.end(), inner.bytes.begin(), inner.bytes.end());
    return all;
}

// The screens the pipeline gives, none when it says there are none.
std::vector<screen::Inner> ScreensOf(std::string_view ending, const Bytes& file, std::size_t wanted = screen::kEveryScreen)
{
    try {
        return screen::Screens(ending, std::span(file), Formats::Screen, wanted);
    } catch (const screen::NoScreen&) {
        return {};
    }
}

using game_samples::Sample;

const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> samples = game_samples::ReadSamples(kFolders);
    return samples;
}

const Sample& SampleNamed(const std::string& name) { return game_samples::Named(Samples(), name); }

Bytes Screen(const Sample& sample, std::size_t index)
{
    return Bytes(sample.screens.begin() + static_cast<std::ptrdiff_t>(index * kScreen),
                 sample.screens.begin() + static_cast<std::ptrdiff_t>((index + 1) * kScreen));
}

void PutWord(Bytes& file, std::size_t offset, unsigned value, std::size_t bytes = 2)
{
    for (std::size_t i = 0; i < bytes; ++i)
        file[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

// The bytes of a .tap block: flag, data, checksum.
Bytes TapeBlock(std::uint8_t flag, const Bytes& data)
{
    Bytes block{std::byte{flag}};
    block.insert(block.end(), data.begin(), data.end());
    std::byte check{flag};
    for (const std::byte b : data)
        check ^= b;
    block.push_back(check);
    return block;
}

// A standard speed .tzx block holding `block`.
Bytes StandardBlock(const Bytes& block)
{
    Bytes out{std::byte{0x10}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0}};
    PutWord(out, 3, static_cast<unsigned>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Bytes kTzxHeader = Joined({Text("ZXTape!\x1A"), Bytes{std::byte{1}, std::byte{20}}});

TEST(TapesDisks, EveryFolderHasSamples)
{
    for (const std::string& folder : kFolders)
        EXPECT_TRUE(std::any_of(Samples().begin(), Samples().end(),
                                [&](const Sample& sample) { return sample.name.starts_with(folder + "/"); }))
            << folder;
}

TEST(TapesDisks, EverySampleGivesItsScreensInOrder)
{
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.name);
        ASSERT_FALSE(sample.screens.empty());
        ASSERT_EQ(sample.screens.size() % kScreen, 0u);
        const std::vector<screen::Inner> screens = ScreensOf(sample.ending, sample.bytes);
        for (const screen::Inner& inner : screens) {
            EXPECT_EQ(inner.ending, "scr");
            EXPECT_EQ(inner.bytes.size(), kScreen);
            EXPECT_EQ(inner.border, -1);
        }
        EXPECT_EQ(screens.size(), sample.screens.size() / kScreen);
        EXPECT_TRUE(Concatenated(screens) == sample.screens);
    }
}

TEST(TapesDisks, WantedScreensOnly)
{
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.name);
        const std::size_t count = sample.screens.size() / kScreen;
        for (std::size_t wanted = 1; wanted <= count + 1; ++wanted) {
            const std::vector<screen::Inner> screens = ScreensOf(sample.ending, sample.bytes, wanted);
            ASSERT_EQ(screens.size(), std::min(wanted, count));
            EXPECT_TRUE(Concatenated(screens) ==
                        Bytes(sample.screens.begin(), sample.screens.begin() + static_cast<std::ptrdiff_t>(screens.size() * kScreen)));
        }
    }
}

// Cut anywhere, a file gives the screens wholly before the cut, in order:
// never more, never other bytes.
TEST(TapesDisks, TruncatedFilesGiveTheScreensBeforeTheCut)
{
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.name);
        const std::size_t size = sample.bytes.size();
        for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{8}, std::size_t{9},
                                         std::size_t{10}, std::size_t{16}, std::size_t{17}, std::size_t{100},
                                         std::size_t{2048}, std::size_t{4096}, kScreen, size / 4, size / 3, size / 2,
                                         size - kScreen, size - kScreen / 2, size - 5, size - 1}) {
            if (length >= size)
                continue;
            SCOPED_TRACE(length);
            const Bytes cut(sample.bytes.begin(), sample.bytes.begin() + static_cast<std::ptrdiff_t>(length));
            const Bytes found = Concatenated(ScreensOf(sample.ending, cut));
            EXPECT_LE(found.size(), sample.screens.size());
            EXPECT_TRUE(std::equal(found.begin(), found.end(), sample.screens.begin()));
        }
    }
}

struct BadFile {
    std::string name;
    std::string ending;
    Bytes bytes;
    std::size_t screens = 0;  // found before the damage, kept
};

std::vector<BadFile> BadFiles()
{
    std::vector<BadFile> bad;
    const Sample& tap = SampleNamed("tap/screen.tap");
    const Sample& headerless = SampleNamed("tap/headerless.tap");
    const Sample& trd = SampleNamed("trd/disk.trd");
    const Sample& scl = SampleNamed("scl/files.scl");
    const Sample& hobeta = SampleNamed("hobeta/screen.$c");

    bad.push_back({"tap cut inside the screen", "tap", Bytes(tap.bytes.begin(), tap.bytes.end() - 1)});
    Bytes longer = headerless.bytes;
    PutWord(longer, 0, 0xFFFF);
    bad.push_back({"tap block length past the end", "tap", longer});
    longer = headerless.bytes;
    PutWord(longer, 0, kScreen + 3);
    bad.push_back({"tap block one byte past the end", "tap", longer});
    // Read as a .tap, the signature's first bytes are a block's length that
    // ends right where a screen's block starts.
    Bytes commodore = Text("C64-TAPE-RAW");
    commodore.resize(2 + (0x36u << 8 | 'C'), std::byte{0});
    commodore.insert(commodore.end(), headerless.bytes.begin(), headerless.bytes.end());
    bad.push_back({"commodore 64 tape", "tap", commodore});

    const Bytes screenBlock = TapeBlock(0xFF, Screen(headerless, 0));
    const Bytes unknown{std::byte{0x7F}, std::byte{0xF0}, std::byte{0xFF}, std::byte{0xFF}, std::byte{0xFF}};
    bad.push_back({"tzx unknown block with a length past the end", "tzx",
                   Joined({kTzxHeader, StandardBlock(screenBlock), unknown, StandardBlock(screenBlock)}), 1});
    Bytes lying = StandardBlock(screenBlock);
    PutWord(lying, 3, 0xFFFF);
    bad.push_back({"tzx standard block length past the end", "tzx", Joined({kTzxHeader, lying})});
    Bytes turbo = Joined({Bytes{std::byte{0x11}}, Bytes(0x12, std::byte{0}), screenBlock});
    PutWord(turbo, 1 + 0x0F, static_cast<unsigned>(screenBlock.size() + 1), 3);
    bad.push_back({"tzx turbo block one byte past the end", "tzx", Joined({kTzxHeader, turbo})});
    bad.push_back({"tzx cut inside a block's length", "tzx", Joined({kTzxHeader, Bytes{std::byte{0x14}, std::byte{0}}})});
    Bytes signature = Joined({kTzxHeader, StandardBlock(screenBlock)});
    signature[6] = std::byte{'?'};
    bad.push_back({"tzx without its signature", "tzx", signature});

    // The two screens' entries are the 3rd and 5th.
    for (const auto& [what, at, value] : {std::tuple{"trd catalogue past the disk", 15, 200},
                                          std::tuple{"trd catalogue into track 0", 15, 0},
                                          std::tuple{"trd sector past its track", 14, 16}}) {
        Bytes disk = trd.bytes;
        disk[2 * 16 + static_cast<std::size_t>(at)] = static_cast<std::byte>(value);
        disk[4 * 16 + static_cast<std::size_t>(at)] = static_cast<std::byte>(value);
        bad.push_back({what, "trd", disk});
    }
    Bytes ended = trd.bytes;
    ended[0] = std::byte{0};
    bad.push_back({"trd catalogue ended before its files", "trd", ended});
    bad.push_back({"trd cut before the screens", "trd", Bytes(trd.bytes.begin(), trd.bytes.begin() + 4096 + 256)});

    Bytes many = scl.bytes;
    many[8] = std::byte{255};
    bad.push_back({"scl catalogue past the end", "scl", many});
    // The screen is the second file: its entry at 9 + 14.
    Bytes past = scl.bytes;
    past[9 + 14 + 13] = std::byte{200};
    bad.push_back({"scl sectors past the end", "scl", past});
    Bytes few = scl.bytes;
    few[9 + 14 + 13] = std::byte{26};
    bad.push_back({"scl screen in too few sectors", "scl", few});
    Bytes notScl = scl.bytes;
    notScl[0] = std::byte{'s'};
    bad.push_back({"scl without its signature", "scl", notScl});

    bad.push_back({"hobeta cut inside the screen", "$c", Bytes(hobeta.bytes.begin(), hobeta.bytes.end() - 1)});
    Bytes elsewhere = hobeta.bytes;
    PutWord(elsewhere, 9, 32768);
    bad.push_back({"hobeta code file loaded elsewhere", "$c", elsewhere});
    Bytes basic = hobeta.bytes;
    basic[8] = std::byte{'B'};
    bad.push_back({"hobeta basic file", "$c", basic});

    std::mt19937 random(1234);
    for (const std::string ending : {"tap", "tzx", "trd", "scl", "$c"}) {
        bad.push_back({ending + " of no bytes", ending, {}});
        for (const std::size_t size : {1, 9, 17, 100, 6929, 70000}) {
            Bytes noise(size);
            for (std::byte& b : noise)
                b = static_cast<std::byte>(random() & 0xFF);
            bad.push_back({ending + " of random bytes", ending, noise});
        }
    }
    return bad;
}

TEST(TapesDisks, DamagedFilesGiveNoScreenOrThoseBeforeTheDamage)
{
    for (const BadFile& file : BadFiles()) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(ScreensOf(file.ending, file.bytes).size(), file.screens);
    }
}

TEST(TapesDisks, UnknownTzxBlocksAreSteppedOverByTheirLength)
{
    const Bytes screenBlock = TapeBlock(0xFF, Screen(SampleNamed("tap/headerless.tap"), 0));
    const Bytes unknown{std::byte{0x7F}, std::byte{3}, std::byte{0}, std::byte{0}, std::byte{0},
                        std::byte{0x10}, std::byte{0x10}, std::byte{0x10}};
    const std::vector<screen::Inner> screens = ScreensOf("tzx", Joined({kTzxHeader, unknown, StandardBlock(screenBlock)}));
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(screens[0].bytes == Bytes(screenBlock.begin() + 1, screenBlock.end() - 1));
}

// A header's own data block is its file's: a 6912-byte one after a header
// for another file is no screen.
TEST(TapesDisks, OnlyAScreenHeaderMakesItsDataAScreen)
{
    const Bytes pixels = Screen(SampleNamed("tap/headerless.tap"), 0);
    Bytes header(17, std::byte{' '});
    header[0] = std::byte{3};
    PutWord(header, 11, kScreen);
    PutWord(header, 13, 32768);
    const Bytes data = TapeBlock(0xFF, pixels);
    const auto tap = [](std::initializer_list<Bytes> blocks) {
        Bytes file;
        for (const Bytes& block : blocks) {
            Bytes length(2);
            PutWord(length, 0, static_cast<unsigned>(block.size()));
            file.insert(file.end(), length.begin(), length.end());
            file.insert(file.end(), block.begin(), block.end());
        }
        return file;
    };
    EXPECT_TRUE(ScreensOf("tap", tap({TapeBlock(0, header), data})).empty());
    PutWord(header, 13, 16384);
    EXPECT_EQ(ScreensOf("tap", tap({TapeBlock(0, header), data})).size(), 1u);
    // A screen header's data a byte longer (no checksum lost) is still read.
    Bytes longer = data;
    longer.push_back(std::byte{0});
    EXPECT_EQ(ScreensOf("tap", tap({TapeBlock(0, header), longer})).size(), 1u);
    Bytes shorter(data.begin(), data.end() - 2);
    EXPECT_TRUE(ScreensOf("tap", tap({TapeBlock(0, header), shorter})).empty());
}

// 16 MiB of the smallest blocks, then a screen: walked in one pass.
TEST(TapesDisks, TinyBlocksAreWalkedInLinearTime)
{
    const Bytes screenBlock = TapeBlock(0xFF, Screen(SampleNamed("tap/headerless.tap"), 0));
    const std::size_t room = screen::kGameReadLimit - screenBlock.size() - 8;
    Bytes tap(room & ~std::size_t{1}, std::byte{0});  // blocks of no bytes
    Bytes length(2);
    PutWord(length, 0, static_cast<unsigned>(screenBlock.size()));
    tap.insert(tap.end(), length.begin(), length.end());
    tap.insert(tap.end(), screenBlock.begin(), screenBlock.end());
    Bytes tzx = kTzxHeader;
    tzx.resize(room, std::byte{0x22});  // group ends: an ID and nothing more
    const Bytes last = StandardBlock(screenBlock);
    tzx.insert(tzx.end(), last.begin(), last.end());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ScreensOf("tap", tap).size(), 1u);
    EXPECT_EQ(ScreensOf("tzx", tzx).size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
