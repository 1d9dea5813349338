// The screens inside game files: snapshots, tapes, disks and zips. A game
// file is a row of the table (kinds.cpp) whose picture's bytes are found by
// a function (game_*.cpp, one file a format) rather than read from its
// first byte. Plain C++, no Qt.
#pragma once

#include "formats.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

// The most of a game file that is read: a longer file is read as its first
// kGameReadLimit bytes.
inline constexpr std::size_t kGameReadLimit = std::size_t{16} << 20;

// A file found in a game file: a screen's 6912 bytes (ending "scr"), or a
// zip's entry, read again by the table as a file of that ending.
struct Inner {
    std::string ending;
    std::vector<std::byte> bytes;
    int border = -1;  // the border colour the file saved (0-7), or -1: none
};

inline constexpr std::size_t kEveryScreen = std::numeric_limits<std::size_t>::max();

// Why a game file gave no screen, for messages: "no screen found",
// "truncated snapshot", ...
class NoScreen : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kNoScreenFound = "no screen found";
inline constexpr const char* kTruncatedSnapshot = "truncated snapshot";

// Where a game format keeps its screens.
struct Container {
    // The screens of `file` (the whole file, or its first kGameReadLimit
    // bytes), at most `wanted` (1 or more) of them, in the order a user
    // steps through them: a snapshot's shown screen first, then file order.
    // An empty list, or NoScreen with a reason ("truncated snapshot"), when
    // there is none or the file is no such file. Never reads outside `file`
    // or unpacks past a bound: a page to its 16 KiB, a zip entry to
    // kGameReadLimit. `formats` is for files inside a zip, read by the
    // table as files of their ending are.
    std::vector<Inner> (*screens)(std::span<const std::byte> file, std::size_t wanted, Formats formats);
};

// The Spectrum screen's size in bytes, as games keep it.
inline constexpr std::size_t kGameScreenSize = 6912;

}  // namespace screen
