// The file layer: the only code that asks the operating system to list a
// folder or read a file. Names and paths stay exactly as the file system
// holds them (bytes on POSIX, UTF-16 on Windows); they become text only to
// be shown, and typed text becomes a path only through FromText.
//
// The operating system's part is one implementation file per system
// (files_posix.cpp, ...); finding and ordering screen files is shared.
// What needs no Qt is declared in files_plain.h, which this includes.
#pragma once

#include "files_plain.h"
#include "formats.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace files {

// Text typed or chosen by the user, as a path the file system takes.
NativeString FromText(const QString& text);
// A name or path as text to show; what does not decode shows as U+FFFD.
QString ToText(NativeView name);

// The path that a local file URL names, exactly (a name that is not UTF-8
// stays as it is), without a trailing separator but the root's.
NativeString PathFromUrl(const QUrl& url);

// A command-line argument as the file system takes it: `raw` is the
// argument as the process received it, `decoded` the same as Qt read it.
NativeString FromCommandLine(const QString& decoded, const char* raw);

// What a path names, following links.
enum class EntryKind { Missing, Folder, Other };
EntryKind KindOf(NativeView path);

// The size in bytes of what `path` names, following links; -1 if it cannot be told.
std::int64_t SizeOf(NativeView path);

// When what `path` names (following links) was last written, in the
// system's own ticks: only comparable with another ModifiedTime. Nothing
// if it cannot be told.
std::optional<std::int64_t> ModifiedTime(NativeView path);

// `folder`, "/" and `name`, whatever `folder` ends with: an empty folder
// joins to the root.
inline NativeString Join(NativeView folder, NativeView name)
{
    NativeString path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append(1, NameChar('/')).append(name);
    return path;
}

// Whether `path` ends in a separator: "/", and on Windows "\\" too.
inline bool EndsWithSeparator(NativeView path)
{
#if defined(_WIN32)
    return !path.empty() && (path.back() == L'/' || path.back() == L'\\');
#else
    return !path.empty() && path.back() == '/';
#endif
}

// Calls `visit` with the name of each entry of `folder` (the entries of
// Join(folder, "")) but "." and "..", until it returns false. A folder that
// is missing, unreadable or not a folder has no entries. Returns why the
// listing failed or ended early, in the system's words; empty when it read
// every entry or `visit` stopped it.
std::string ForEachEntry(NativeView folder, const std::function<bool(NativeView name)>& visit);

// Calls `visit` with the name of each entry of `folder` that is a folder
// itself, not a link to one: what a walk down a tree descends into without
// ever going round a loop of links. Returns as ForEachEntry.
std::string ForEachSubfolder(NativeView folder, const std::function<void(NativeView name)>& visit);

// The first `maxBytes` bytes of the regular file at `path` (or all of a
// shorter one). Anything but a regular file, or a link to one, is refused
// without waiting on it: a FIFO with no writer would otherwise block.
// Throws EFOpenError, EReadError or EOutOfMemory.
QByteArray ReadPrefix(NativeView path, qsizetype maxBytes);

// Writes `bytes` as the file `path`, whole or not at all: they go to a file
// with no name yet (or, where the file system has none, a hidden temporary
// one beside `path`) that takes the name `path` once complete, so that a
// program stopped at any moment leaves no partial file. An existing `path`
// is kept, and false returned, unless `replace`; only a regular file is
// ever replaced (a folder, FIFO, device or socket is refused). Throws
// EFCreateError.
bool WriteWhole(NativeView path, QByteArrayView bytes, bool replace);

// Makes the folder `path` and any missing folders above it.
// Throws EFCreateError, also when something else holds one of the names.
void MakeFolders(NativeView path);

// Removes the file (not a folder) `path` names; whether it did.
bool RemoveFile(NativeView path);

// Removes the hidden temporary files that WriteWhole left in `folder` when
// its program was killed while writing: those whose program no longer runs
// and that are older than a minute. Nothing else is touched; what cannot be
// removed stays.
void ClearStaleTemporaries(NativeView folder);

namespace detail {
// Tests only: which way WriteWhole gives a finished file its name where the
// system offers several, from the best (Any) to the last resort.
enum class WriteWay { Any, NamedRenameNoReplace, NamedHardLink, NamedReserved };
inline std::atomic<WriteWay> writeWay{WriteWay::Any};
}  // namespace detail

// The failures of reading and writing a file, each carrying the text the
// window shows and, for programs that name the cause, the system's reason.
// BufferSizeFor (files_plain.h) for a QByteArray.
inline qsizetype BufferSize(qsizetype maxBytes, std::uint64_t size)
{
    return static_cast<qsizetype>(BufferSizeFor(static_cast<std::size_t>(maxBytes), size));
}

class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(NativeView path, std::string reason = {})
        : std::runtime_error("Cannot open file " + ToText(path).toStdString()), reason_(std::move(reason))
    {
    }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

class EReadError : public std::runtime_error {
public:
    explicit EReadError(std::string reason = {})
        : std::runtime_error("Stream read error"), reason_(std::move(reason))
    {
    }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

class EFCreateError : public std::runtime_error {
public:
    EFCreateError(NativeView path, std::string reason)
        : std::runtime_error("Cannot create file " + ToText(path).toStdString()), reason_(std::move(reason))
    {
    }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

class EOutOfMemory : public std::runtime_error {
public:
    EOutOfMemory() : std::runtime_error("Out of memory while expanding memory stream") {}
};

// Names held in one buffer: a folder of 100,000 entries costs two
// allocations instead of one per name. `Offset` holds where each name ends;
// a list that would outgrow it refuses the name (std::length_error), which
// with the default, std::size_t, no list that fits in memory does.
template <typename Offset>
class BasicNameList {
public:
    void Append(NativeView name)
    {
        if (name.size() > std::numeric_limits<Offset>::max() - chars_.size())
            throw std::length_error("too many names");
        chars_.append(name);
        ends_.push_back(static_cast<Offset>(chars_.size()));
    }

    std::size_t Size() const { return ends_.size(); }
    std::size_t CharCount() const { return chars_.size(); }

    NativeView operator[](std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return NativeView(chars_).substr(begin, ends_[i] - begin);
    }

    void Reserve(std::size_t names, std::size_t chars)
    {
        ends_.reserve(names);
        chars_.reserve(chars);
    }

    // Empties the list, keeping its memory for the next names.
    void Clear()
    {
        chars_.clear();
        ends_.clear();
    }

    std::size_t CapacityBytes() const
    {
        return chars_.capacity() * sizeof(NameChar) + ends_.capacity() * sizeof(Offset);
    }

private:
    NativeString chars_;
    std::vector<Offset> ends_;  // where each name ends in chars_
};

using NameList = BasicNameList<std::size_t>;

// Whether `name` ends in ".scr", in any letter case; with Formats::All, or
// in the ending of any other screen format.
bool IsScreenFileName(NativeView name, screen::Formats formats = screen::Formats::Screen);

// A listing in progress, shared with whoever waits for it: they may ask it
// to stop, and see how many entries it has read so far.
struct ListingProgress {
    std::atomic<bool> cancelled{false};
    std::atomic<std::size_t> entriesRead{0};
};

// The screen files of `folder`: every entry whose name IsScreenFileName
// under `formats`, whatever its kind, in natural order: numbers by value ("a2" before
// "a10"), then letters without regard to case, then the names' own units,
// so that the order is stable. A missing or unreadable folder gives none,
// and `failure`, if given, the reason (empty when the listing succeeded).
// With `progress`, it counts the entries read and, cancelled, stops early
// with an empty list.
NameList FindScreenFiles(NativeView folder, ListingProgress* progress = nullptr,
                         screen::Formats formats = screen::Formats::Screen, std::string* failure = nullptr);

}  // namespace files
