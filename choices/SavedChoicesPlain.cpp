#include "SavedChoicesPlain.h"

#include "choices_ini.h"
#include "files_plain.h"

namespace screen {

Choices SavedChoicesWithoutQt() { return ChoicesFromIni(files::ReadUserSettings()); }

}  // namespace screen
