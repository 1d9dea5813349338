// Screen files as PNG, the same for every program that writes them: the
// decoder's colour indices and the format's palette, at the smallest bit
// depth that holds it, enlarged with sharp pixels by the encoder.
#pragma once

#include "file_bytes.h"
#include "formats.h"
#include "png.h"

#include <QImage>

#include <cstdint>
#include <string_view>
#include <vector>

namespace screen {

// The picture of a file (as the pipeline reads it, FLASH cells unswapped)
// enlarged `scale` times, as PNG. Throws as png::EncodeIndexed.
// `savedBorder` is the border colour a game file saved with the screen.
std::vector<std::uint8_t> ToPng(FileBytes file, std::string_view ending, const Choices& choices, int scale = 1,
                                int level = png::kDefaultLevel, int savedBorder = -1);

// A QImage as PNG: palette pictures (Format_Indexed8) as palette PNGs,
// any other as 24-bit colour, alpha dropped.
std::vector<std::uint8_t> ToPng(const QImage& picture, int level = png::kDefaultLevel);

}  // namespace screen
