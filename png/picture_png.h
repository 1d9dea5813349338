// Pictures from the reading pipeline (screen/pipeline.h) as PNG, the same
// for every program that writes them: palette pictures at the smallest bit
// depth that holds their palette, enlarged by the encoder as it writes
// them; colour pictures as EncodeColours writes them.
#pragma once

#include "pipeline.h"
#include "png.h"

#include <cstdint>
#include <vector>

namespace png {

// The encoder's view of a decoded palette picture.
IndexedPicture View(const screen::IndexedPicture& picture);

// Throws as EncodeIndexed and EncodeColours.
std::vector<std::uint8_t> Encode(const screen::Picture& picture, int level = kDefaultLevel);

// A picture and the same with its FLASH cells swapped (palette pictures of
// one size and palette, as Load gives them for the two flash phases), as an
// animated PNG that shows each for screen::kFlashMilliseconds, looping.
std::vector<std::uint8_t> EncodeFlashing(const screen::Picture& still, const screen::Picture& swapped,
                                         int level = kDefaultLevel);

}  // namespace png
