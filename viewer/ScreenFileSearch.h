// Finding a folder's screen files: every entry whose name ends in ".scr" in
// any letter case, whatever its kind, in a stable case-insensitive order.
#pragma once

#include "NameList.h"

#include <QByteArray>

#include <string_view>

bool IsScreenFileName(std::string_view name);

// The names (bytes, exactly as stored) of the screen files in `folder`.
// A missing or unreadable folder gives none.
NameList FindScreenFiles(const QByteArray& folder);
