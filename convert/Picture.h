// A screen file as the picture the converter writes, as PNG. Qt Gui only.
#pragma once

#include "pipeline.h"
#include "png.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <string_view>
#include <vector>

namespace convert {

// How large the written picture is: the layout's picture (`natural`)
// enlarged `scale` times, or, with `fit` above 0, the largest picture of its
// shape (4:3, square pixels) that fits in fit x fit.
struct Sizing {
    int scale = 1;
    int fit = 0;
};

QSize PictureSize(const Sizing& sizing, QSize natural);

// The picture of a file as the pipeline reads it (`ending` the name's
// ending, `file` its first screen::ReadSize(ending) bytes), in its
// layout's palette, enlarged with sharp pixels; a picture smaller than the
// layout's is made smaller by area (24-bit colour), so that a thumbnail
// keeps what a nearest-neighbour reduction would drop. FLASH cells are
// drawn unswapped.
QImage Picture(QByteArrayView file, std::string_view ending, const screen::Choices& choices, const Sizing& sizing);

// The same picture as PNG: palette pictures at the smallest bit depth that
// holds their palette, decoded straight into colour indices and enlarged
// by a whole number in the encoder; others through Picture. With `flash`,
// a picture enlarged by a whole number (or not at all) whose cells flash
// in the chosen colours is an animated PNG: the still picture, then ink
// and paper of FLASH cells swapped, each for screen::kFlashMilliseconds,
// looping forever.
std::vector<std::uint8_t> PicturePng(QByteArrayView file, std::string_view ending, const screen::Choices& choices,
                                     const Sizing& sizing, bool flash = false, int level = png::kDefaultLevel);

// One screen of a game file (screen::Screens) as PNG, likewise.
std::vector<std::uint8_t> PicturePng(const screen::Inner& inner, const screen::Choices& choices, const Sizing& sizing,
                                     bool flash = false, int level = png::kDefaultLevel);

}  // namespace convert
