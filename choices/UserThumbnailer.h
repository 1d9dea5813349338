// The saved choice, for thumbnailers that cannot read it. GNOME runs each
// thumbnailer in a sandbox that hides the user's home, so
// orvane-thumbnailer cannot read the saved choice there. The window puts
// the choice on the command line of a thumbnailer entry of the user's own,
// which file managers take before the system's for the same file types,
// and drops the thumbnails made before, so that file managers make them
// again in the new choice.
#pragma once

#include "files.h"
#include "formats.h"

#include <cstddef>
#include <string>

namespace screen {

// The user's thumbnailer entry for `choices`: the system entry's, with the
// choices on orvane-thumbnailer's command line.
std::string UserThumbnailerEntry(const Choices& choices);

// Writes the user's entry into `dataHome`/thumbnailers ($XDG_DATA_HOME),
// or, for the default choices (those the system entry gives), removes it.
// Throws the file layer's errors.
void SaveUserThumbnailer(files::NativeView dataHome, const Choices& choices);

// Removes the thumbnails of screen and game files (by the endings
// thumbnailers are registered for) from the thumbnail cache in
// `cacheHome`/thumbnails ($XDG_CACHE_HOME), failed ones too; each is known
// by the file it was made of, the "Thumb::URI" text of its PNG. Returns how
// many it removed.
std::size_t DropScreenThumbnails(files::NativeView cacheHome);

}  // namespace screen
