// The user's choice of colours and formats, as the window saves it: the
// program's only setting. The window writes it only when the user changes
// a choice; the converter and the image plugin read it, and, without Qt,
// the thumbnailer and the gdk-pixbuf loader (SavedChoicesPlain.h).
#pragma once

#include "formats.h"

namespace screen {

// What was saved; the defaults (plain colours, the screen only) for what
// was not.
Choices SavedChoices();

void SaveChoices(const Choices& choices);
// One choice, leaving the other as saved.
void SaveChoice(Colours colours);
void SaveChoice(Formats formats);
void SaveBorderChoice(bool border);

}  // namespace screen
