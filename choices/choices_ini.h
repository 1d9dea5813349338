// The saved choice of colours and formats from the text of the INI file the
// window saves it in through QSettings (SavedChoices.h), for
// programs that load no Qt: plain C++, no file access.
#pragma once

#include "formats.h"

#include <string_view>

namespace screen {

// The choice in `ini`, read as QSettings reads its INI files on POSIX
// systems: the values of "colours", "formats" and "border" in the section
// "[picture]" (names case-sensitive; sections and keys with QSettings'
// %XX escapes; the last of repeated keys wins; found only where QSettings
// finds them among the other sections), each value unquoted, unescaped and
// decoded as QSettings does. A choice that is missing, not a single string
// or not one of Name's gives the default, as in SavedChoices.
// fuzz/choices_ini_fuzzer.cpp holds it to QSettings on any text.
Choices ChoicesFromIni(std::string_view ini);

}  // namespace screen
