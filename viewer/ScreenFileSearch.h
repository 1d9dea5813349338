// Finding a folder's screen files: every entry whose name ends in ".scr" in
// any letter case, whatever its kind, in a stable case-insensitive order.
#pragma once

#include <QByteArray>

#include <string_view>
#include <vector>

bool IsScreenFileName(std::string_view name);

// The names (bytes, exactly as stored) of the screen files in `folder`.
// A missing or unreadable folder gives none.
std::vector<QByteArray> FindScreenFiles(const QByteArray& folder);
