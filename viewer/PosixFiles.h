// The operating system's file calls that the viewer needs, in one place.
// Paths and names are bytes, exactly as the file system holds them.
#pragma once

#include <QByteArray>

#include <functional>
#include <string_view>

// Calls `visit` with the name of each entry of `folder` but "." and "..".
// A folder that is missing, unreadable or not a folder has no entries.
void ForEachDirectoryEntry(const QByteArray& folder, const std::function<void(std::string_view name)>& visit);

// The first `maxBytes` bytes of the regular file at `path` (or all of a
// shorter one). Anything but a regular file, or a link to one, is refused
// without waiting on it: a FIFO with no writer would otherwise block.
// Throws EFOpenError, EReadError or EOutOfMemory.
QByteArray ReadFilePrefix(const QByteArray& path, qsizetype maxBytes);
