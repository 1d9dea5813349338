// Names in messages, one line per failure whatever the name holds: quoted
// and escaped as GNU tools quote file names (their shell-escape style), so
// that a name with a new line, a tab or bytes that are not text cannot
// split a message or hide where it ends.
#pragma once

#include "files.h"

#include <string>
#include <string_view>

namespace convert {

// `name` (UTF-8, or any bytes) as it goes into a message: unchanged when
// every character is plain (letters, digits, "%+,-./:=@_^", and text beyond
// ASCII); in double quotes when a single quote is all that needs them; else
// in single quotes, a quote as '\'' and each control character or byte that
// is not UTF-8 as $'\n', $'\t' or $'\ooo' between the quoted parts.
// `separator` is also plain: '\\' for Windows paths.
std::string QuotedName(std::string_view name, char separator = '/');

// A path as messages show it: its bytes on POSIX, UTF-8 on Windows (which
// the program's manifest makes the console's encoding), quoted as above.
std::string QuotedPath(files::NativeView path);

}  // namespace convert
