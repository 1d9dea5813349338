// The choice of colours and formats the window saved, read without Qt from
// the INI file where QSettings keeps it on Windows
// (%APPDATA%\Orvane\orvane.ini), as choices_ini.h reads its text.
#pragma once

#include "formats.h"

namespace shellthumb {

// What was saved; the defaults for what was not, or when the file cannot
// be read.
screen::Choices SavedChoicesFromFile();

}  // namespace shellthumb
