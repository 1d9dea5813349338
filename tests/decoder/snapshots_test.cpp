// Snapshots (sna, z80, szx): every sample's screens against the <file>.screens
// beside it, which tests/read/make_samples.py writes with its own writers;
// borders; and bad snapshots made from the samples, which give NoScreen or
// no screen, never a crash or a screen that the file does not hold.
#include "games.h"
#include "pipeline.h"
#include "support/GameSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using game_samples::Bytes;
using game_samples::ReadFile;
using screen::Formats;
using screen::kEveryScreen;
using screen::kGameScreenSize;
using screen::NoScreen;

const std::vector<std::string> kFolders = {"sna", "z80", "szx"};

using game_samples::Sample;

const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> samples = game_samples::ReadSamples(kFolders);
    return samples;
}

const Sample& SampleNamed(const std::string& name) { return game_samples::Named(Samples(), name); }

std::vector<screen::Inner> ScreensOf(const std::string& ending, std::span<const std::byte> file,
                                     std::size_t wanted = kEveryScreen)
{
    return screen::Screens(ending, file, Formats::Screen, wanted);
}

Bytes Joined(const std::vector<screen::Inner>& screens)
{
    Bytes joined;
    for (const screen::Inner& inner : screens)
        joined.insert(joined.end(), inner.bytes.begin(), inner.bytes.end());
    return joined;
}

// What a bad file gave: a screen count, or NoScreen's reason.
struct Outcome {
    std::vector<screen::Inner> screens;
    std::string reason;
};

Outcome Try(const std::string& ending, std::span<const std::byte> file, std::size_t wanted = kEveryScreen)
{
    try {
        return {ScreensOf(ending, file, wanted), {}};
    } catch (const NoScreen& noScreen) {
        return {{}, noScreen.what()};
    }
}

// Whether every screen given is one of the sample's (a cut or spoiled
// file may lose screens, never make up others).
bool OnlyScreensOf(const Sample& sample, const std::vector<screen::Inner>& screens)
{
    for (const screen::Inner& inner : screens) {
        if (inner.ending != "scr" || inner.bytes.size() != kGameScreenSize)
            return false;
        bool found = false;
        for (std::size_t at = 0; at + kGameScreenSize <= sample.screens.size(); at += kGameScreenSize)
            found = found || std::equal(inner.bytes.begin(), inner.bytes.end(),
                                        sample.screens.begin() + static_cast<std::ptrdiff_t>(at));
        if (!found)
            return false;
    }
    return true;
}

TEST(Snapshots, EveryFolderHasSamples)
{
    for (const std::string& folder : kFolders)
        EXPECT_GE(std::count_if(Samples().begin(), Samples().end(), [&](const Sample& s) { return s.ending == folder; }), 2)
            << folder;
    for (const Sample& sample : Samples())
        EXPECT_TRUE(!sample.screens.empty() && sample.screens.size() % kGameScreenSize == 0) << sample.name;
}

TEST(Snapshots, EverySampleGivesItsScreensShownFirst)
{
    for (const Sample& sample : Samples()) {
        const std::vector<screen::Inner> screens = ScreensOf(sample.ending, sample.bytes);
        EXPECT_EQ(Joined(screens), sample.screens) << sample.name;
        for (const screen::Inner& inner : screens)
            EXPECT_EQ(inner.ending, "scr") << sample.name;
        const std::vector<screen::Inner> first = ScreensOf(sample.ending, sample.bytes, 1);
        ASSERT_EQ(first.size(), 1u) << sample.name;
        EXPECT_TRUE(std::equal(first[0].bytes.begin(), first[0].bytes.end(), sample.screens.begin())) << sample.name;
    }
}

TEST(Snapshots, Borders)
{
    const struct {
        const char* name;
        int border;
    } cases[] = {
        {"sna/48k.sna", 3},          {"sna/128k-bank5.sna", 5},        {"sna/128k-bank7.sna", 1},
        {"sna/128k-paged7.sna", 6},  {"z80/v1.z80", 4},                {"z80/v1-packed.z80", 2},
        {"z80/v2-48k.z80", 7},       {"z80/v3-48k.z80", 0},            {"z80/v2-128k.z80", 5},
        {"z80/v3-128k-bank7.z80", 1}, {"szx/48k.szx", 6},              {"szx/128k-bank7.szx", 2},
    };
    for (const auto& c : cases) {
        const Sample& sample = SampleNamed(c.name);
        for (const screen::Inner& inner : ScreensOf(sample.ending, sample.bytes))
            EXPECT_EQ(inner.border, c.border) << c.name;
    }
    // Version 1's flags byte 255 is read as 1: border 0.
    Bytes file = SampleNamed("z80/v1.z80").bytes;
    file[12] = std::byte{255};
    EXPECT_EQ(ScreensOf("z80", file).at(0).border, 0);
}

// Every length up to 600 bytes and a spread beyond, with the lengths just
// short of and at the end of every 16K bank.
std::vector<std::size_t> CutLengths(std::size_t size)
{
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length < size; length += length < 600 ? 1 : 251)
        lengths.push_back(length);
    for (std::size_t bank = 16384; bank < size + 16384; bank += 16384)
        for (const std::size_t near : {bank - 1, bank, bank + 26, bank + 27, bank + 6938, bank + 6939})
            if (near < size)
                lengths.push_back(near);
    lengths.push_back(size - 1);
    return lengths;
}

TEST(Snapshots, CutFilesGiveNoScreenOrTheirOwn)
{
    for (const Sample& sample : Samples())
        for (const std::size_t length : CutLengths(sample.bytes.size())) {
            const std::span<const std::byte> cut = std::span(sample.bytes).first(length);
            for (const std::size_t wanted : {std::size_t{1}, kEveryScreen}) {
                const Outcome outcome = Try(sample.ending, cut, wanted);
                EXPECT_TRUE(OnlyScreensOf(sample, outcome.screens)) << sample.name << " cut to " << length;
                EXPECT_LE(outcome.screens.size(), wanted);
            }
        }
}

TEST(Snapshots, FilesTooShortForTheirShownScreenAreTruncated)
{
    for (const Sample& sample : Samples())
        for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{26}, std::size_t{31}, std::size_t{40}}) {
            const std::span<const std::byte> cut = std::span(sample.bytes).first(length);
            EXPECT_EQ(Try(sample.ending, cut).reason, screen::kTruncatedSnapshot) << sample.name << " cut to " << length;
        }
    const struct {
        const char* name;
        std::size_t length;
    } cases[] = {
        {"sna/48k.sna", 49178},          // the 48K is not whole
        {"sna/128k-bank7.sna", 131103 + 6911},  // bank 7, shown, is the last
        {"z80/v1.z80", 30 + 6911},
        {"z80/v1-packed.z80", 30 + 500},
        {"z80/v2-48k.z80", 41629 - 1},   // page 8, the last, cut
        {"szx/48k.szx", 200},            // in the first bank
    };
    for (const auto& c : cases) {
        const Sample& sample = SampleNamed(c.name);
        ASSERT_LT(c.length, sample.bytes.size()) << c.name;
        const std::span<const std::byte> cut = std::span(sample.bytes).first(c.length);
        EXPECT_EQ(Try(sample.ending, cut).reason, screen::kTruncatedSnapshot) << c.name;
    }
}

TEST(Snapshots, SecondScreenMissingGivesTheShownOne)
{
    // 128K files cut inside the bank not shown.
    const Sample& sna = SampleNamed("sna/128k-bank5.sna");
    const std::span<const std::byte> cutSna = std::span(sna.bytes).first(sna.bytes.size() - 1);  // bank 7 is last
    const Outcome fromSna = Try("sna", cutSna);
    ASSERT_EQ(fromSna.screens.size(), 1u);
    EXPECT_TRUE(std::equal(fromSna.screens[0].bytes.begin(), fromSna.screens[0].bytes.end(), sna.screens.begin()));

    const Sample& szx = SampleNamed("szx/128k-bank7.szx");
    const std::span<const std::byte> cutSzx = std::span(szx.bytes).first(szx.bytes.size() - 1);  // bank 5 is last
    const Outcome fromSzx = Try("szx", cutSzx);
    ASSERT_EQ(fromSzx.screens.size(), 1u);
    EXPECT_TRUE(std::equal(fromSzx.screens[0].bytes.begin(), fromSzx.screens[0].bytes.end(), szx.screens.begin()));
}

// Where a z80 sample's page `number` header is.
std::size_t Z80PageAt(const Bytes& file, int number)
{
    const auto word = [&](std::size_t at) {
        return std::to_integer<std::size_t>(file[at]) | std::to_integer<std::size_t>(file[at + 1]) << 8;
    };
    for (std::size_t at = 32 + word(30); at + 3 <= file.size();) {
        if (std::to_integer<int>(file[at + 2]) == number)
            return at;
        at += 3 + (word(at) == 0xFFFF ? 16384 : word(at));
    }
    throw std::runtime_error("no page");
}

// Where a szx sample's RAMP block for `bank` is.
std::size_t SzxBankAt(const Bytes& file, int bank)
{
    for (std::size_t at = 8; at + 8 <= file.size();) {
        std::size_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | std::to_integer<std::size_t>(file[at + 4 + static_cast<std::size_t>(i)]);
        if (std::equal(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                       reinterpret_cast<const std::byte*>("RAMP")) &&
            std::to_integer<int>(file[at + 10]) == bank)
            return at;
        at += 8 + size;
    }
    throw std::runtime_error("no bank");
}

void SetWord(Bytes& file, std::size_t at, unsigned value)
{
    file[at] = static_cast<std::byte>(value & 0xFF);
    file[at + 1] = static_cast<std::byte>(value >> 8);
}

struct Spoiled {
    const char* what;
    const char* sample;
    void (*spoil)(Bytes& file);
    const char* reason;  // NoScreen's
};

const Spoiled kSpoiled[] = {
    {"packed v1 ends at once, bytes after its end", "z80/v1-packed.z80",
     [](Bytes& f) {
         f.resize(34);
         f[30] = std::byte{0};
         f[31] = f[32] = std::byte{0xED};
         f[33] = std::byte{0};
         f.resize(34 + 8000, std::byte{0x11});
     },
     screen::kTruncatedSnapshot},
    {"packed v1 never ends", "z80/v1-packed.z80", [](Bytes& f) { f.resize(30 + 3000); }, screen::kTruncatedSnapshot},
    {"packed v1 ends inside a run", "z80/v1-packed.z80",
     [](Bytes& f) {
         f.resize(32);
         f[30] = f[31] = std::byte{0xED};
     },
     screen::kTruncatedSnapshot},
    {"page longer than the file", "z80/v2-48k.z80", [](Bytes& f) { SetWord(f, Z80PageAt(f, 8), 0xFFFE); },
     screen::kTruncatedSnapshot},
    {"page too short for the screen", "z80/v2-48k.z80", [](Bytes& f) { SetWord(f, Z80PageAt(f, 8), 10); },
     screen::kTruncatedSnapshot},
    {"unpacked page read as packed, too short", "z80/v3-48k.z80",
     [](Bytes& f) {
         const std::size_t at = Z80PageAt(f, 8);
         SetWord(f, at, 100);
     },
     screen::kTruncatedSnapshot},
    {"shown page, the first, cut", "z80/v3-128k-bank7.z80", [](Bytes& f) { f.resize(32 + 55 + 3 + 100); },
     screen::kTruncatedSnapshot},
    {"no shown page", "z80/v3-128k-bank7.z80", [](Bytes& f) { f[Z80PageAt(f, 10) + 2] = std::byte{20}; },
     screen::kNoScreenFound},
    {"unknown header length", "z80/v2-48k.z80", [](Bytes& f) { SetWord(f, 30, 24); }, "unknown z80 version"},
    {"unknown machine", "z80/v3-48k.z80", [](Bytes& f) { f[34] = std::byte{99}; }, "unknown z80 machine"},
    {"header cut", "z80/v3-48k.z80", [](Bytes& f) { f.resize(32 + 30); }, screen::kTruncatedSnapshot},
    {"no magic", "szx/48k.szx", [](Bytes& f) { f[0] = std::byte{'z'}; }, screen::kNoScreenFound},
    {"packed bank spoiled", "szx/48k.szx", [](Bytes& f) { f[SzxBankAt(f, 5) + 8 + 3 + 10] ^= std::byte{0x55}; },
     screen::kNoScreenFound},
    {"packed bank unpacks short", "szx/48k.szx",
     [](Bytes& f) {
         // The bank's stream cut to a few bytes, the block's size with it.
         const std::size_t at = SzxBankAt(f, 5);
         const std::size_t oldSize = std::to_integer<std::size_t>(f[at + 4]) | std::to_integer<std::size_t>(f[at + 5]) << 8;
         f.erase(f.begin() + static_cast<std::ptrdiff_t>(at + 8 + 3 + 20), f.begin() + static_cast<std::ptrdiff_t>(at + 8 + oldSize));
         SetWord(f, at + 4, 3 + 20);
     },
     screen::kNoScreenFound},
    {"raw bank read as packed", "szx/128k-bank7.szx", [](Bytes& f) { f[SzxBankAt(f, 7) + 8] = std::byte{1}; },
     screen::kNoScreenFound},
    {"block longer than the file", "szx/128k-bank7.szx", [](Bytes& f) { f[8 + 7] = std::byte{0x7F}; },
     screen::kTruncatedSnapshot},
    {"shown bank number changed", "szx/128k-bank7.szx", [](Bytes& f) { f[SzxBankAt(f, 7) + 10] = std::byte{9}; },
     screen::kNoScreenFound},
};

TEST(Snapshots, SpoiledFilesGiveTheirReason)
{
    for (const Spoiled& spoiled : kSpoiled) {
        const Sample& sample = SampleNamed(spoiled.sample);
        Bytes file = sample.bytes;
        spoiled.spoil(file);
        const Outcome outcome = Try(sample.ending, file);
        EXPECT_EQ(outcome.reason, spoiled.reason) << spoiled.what;
        EXPECT_TRUE(outcome.screens.empty()) << spoiled.what;
    }
}

TEST(Snapshots, ShortSzxFiles)
{
    const auto bytes = [](const char* text, std::size_t size) { return std::as_bytes(std::span(text, size)); };
    EXPECT_EQ(Try("szx", bytes("ZX", 2)).reason, screen::kTruncatedSnapshot);
    EXPECT_EQ(Try("szx", bytes("ZXST\x01\x04\x02", 7)).reason, screen::kTruncatedSnapshot);
    EXPECT_EQ(Try("szx", bytes("ZXSB\x01\x04\x02", 7)).reason, screen::kNoScreenFound);
    EXPECT_EQ(Try("szx", bytes("ZXST\x01\x04\x02\x00", 8)).reason, screen::kNoScreenFound);
}

TEST(Snapshots, EmptyAndRandomFilesGiveNoScreenOrAWholeOne)
{
    for (const std::string& ending : kFolders) {
        EXPECT_EQ(Try(ending, {}).reason, screen::kTruncatedSnapshot) << ending;
        std::mt19937 random(7);
        const std::size_t sizes[] = {1, 8, 29, 30, 31, 100, 6942, 49179, 131103, 147487};
        for (const std::size_t size : sizes) {
            for (int round = 0; round < 4; ++round) {
                Bytes file(size);
                for (std::byte& b : file)
                    b = static_cast<std::byte>(random() & 0xFF);
                if (ending == "szx" && size >= 8 && round % 2 == 1)
                    std::copy_n(reinterpret_cast<const std::byte*>("ZXST"), 4, file.begin());
                const Outcome outcome = Try(ending, file);
                EXPECT_TRUE(!outcome.reason.empty() || !outcome.screens.empty()) << ending << " " << size;
                for (const screen::Inner& inner : outcome.screens)
                    EXPECT_EQ(inner.bytes.size(), kGameScreenSize) << ending << " " << size;
            }
        }
    }
}

// Runs of the same byte, packed or not: a page whose runs overrun 16K is
// cut at the screen's end, and never read past the file.
TEST(Snapshots, PackedRunsOverrunningThePageStayInside)
{
    Bytes file = SampleNamed("z80/v2-48k.z80").bytes;
    const std::size_t at = Z80PageAt(file, 8);
    file.resize(at + 3);
    for (int run = 0; run < 100; ++run)
        file.insert(file.end(), {std::byte{0xED}, std::byte{0xED}, std::byte{0xFF}, static_cast<std::byte>(run)});
    SetWord(file, at, 400);
    const std::vector<screen::Inner> screens = ScreensOf("z80", file);
    ASSERT_EQ(screens.size(), 1u);
    for (std::size_t i = 0; i < kGameScreenSize; ++i)
        ASSERT_EQ(screens[0].bytes[i], static_cast<std::byte>(i / 255)) << i;
}

}  // namespace
