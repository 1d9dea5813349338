// The saved choice of colours and formats for programs that load no Qt:
// the settings file the window writes (SavedChoices.h), found where
// QSettings keeps it and read as QSettings reads it (choices_ini.h).
#pragma once

#include "formats.h"

namespace screen {

// What was saved; the defaults for what was not, or when the file cannot
// be read.
Choices SavedChoicesWithoutQt();

}  // namespace screen
