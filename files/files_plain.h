// The part of the file layer that needs no Qt: names as the file system
// holds them, the settings file's text and, on POSIX systems, reading and
// writing a file's bytes, for programs that load no Qt at all (the
// thumbnailer, the gdk-pixbuf loader, Explorer's thumbnail handler).
// files.h adds the rest, for Qt programs, over the same system calls.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// One unit of a name as the file system stores it.
#if defined(_WIN32)
using NameChar = wchar_t;  // UTF-16
#else
using NameChar = char;  // bytes, in no particular encoding
#endif
using NativeString = std::basic_string<NameChar>;
using NativeView = std::basic_string_view<NameChar>;

// A path's folder and its last name: "a/b.scr" gives "a" and "b.scr", a bare
// name the current folder "." and itself, "/b.scr" the root "/" and "b.scr".
struct FolderAndName {
    NativeString folder;
    NativeString name;
};
FolderAndName SplitPath(NativeView path);

// The buffer for reading at most `maxBytes` of a file that said it has
// `size`: enough for the whole file and one byte more (to tell a file that
// grew), with room to spare for small files; no more than maxBytes, which a
// game file's reading makes large. On every system: files.h sizes
// its QByteArray with it.
inline std::size_t BufferSizeFor(std::size_t maxBytes, std::uint64_t size)
{
    constexpr std::uint64_t kSmallFile = 64 * 1024;
    return static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, std::max(size + 1, kSmallFile)));
}

#if !defined(_WIN32)
// Why a file could not be opened, read or written: what() is the system's
// reason ("Permission denied", "Not a regular file"). files.h turns them
// into the window's messages.
class OpenFailure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class ReadFailure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class CreateFailure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fills `buffer` from the start of the regular file at `path` and returns
// how many bytes it holds (fewer for a shorter file). Anything but a regular
// file, or a link to one, is refused without waiting on it: a FIFO with no
// writer would otherwise block. Throws OpenFailure or ReadFailure.
std::size_t ReadPrefixInto(NativeView path, std::span<std::byte> buffer);

// At most `maxBytes` of the file's start, read as ReadPrefixInto reads,
// into a buffer no larger than the file needs (BufferSizeFor).
std::vector<std::byte> ReadPrefixPlain(NativeView path, std::size_t maxBytes);

// Writes `bytes` into the file `path` itself, made if missing: an existing
// file is emptied and written through, so that a program holding it open
// (a thumbnail service that made it for us) reads the new bytes. Only a
// regular file is written. A write that fails leaves the file empty.
// Throws CreateFailure.
void WriteInPlace(NativeView path, std::span<const std::byte> bytes);

// Empties the regular file `path`, if there is one; anything else is left
// alone. Returns whether `path` is now missing or empty.
bool EmptyIfPresent(NativeView path) noexcept;
#endif

// The text of the settings file the window writes through QSettings
// ($XDG_CONFIG_HOME/Orvane/orvane.ini, or ~/.config/Orvane/orvane.ini;
// %APPDATA%\Orvane\orvane.ini on Windows), for programs that read the
// saved choice without Qt; empty when there is none or it cannot be read.
std::string ReadUserSettings();

}  // namespace files
