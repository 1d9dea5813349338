// A screen file as the picture the converter writes, and that picture as
// PNG. Qt Gui only.
#pragma once

#include "formats.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <string_view>

namespace convert {

// How large the written picture is: the format's picture (`natural`)
// enlarged `scale` times, or, with `fit` above 0, the largest picture of its
// shape (4:3, square pixels) that fits in fit x fit.
struct Sizing {
    int scale = 1;
    int fit = 0;
};

QSize PictureSize(const Sizing& sizing, QSize natural);

// The picture of a file as the recogniser reads it (`ending` the name's
// ending, `file` its first screen::kReadSize bytes), in its format's
// palette, enlarged with nearest neighbour; a picture smaller than the
// format's is smoothed instead (24-bit colour), so that a thumbnail keeps
// what a nearest-neighbour reduction would drop. FLASH cells are drawn
// unswapped.
QImage Picture(QByteArrayView file, std::string_view ending, const screen::Choices& choices, const Sizing& sizing);

// zlib level of every PNG written. Measured on screens (encode/L in
// bench/convert_bench.cpp): palette pictures at level 3 take about a third
// of the default level's (6) time for about a quarter more bytes.
inline constexpr int kPngCompressionLevel = 3;

// `picture` as PNG, with Qt's encoder at zlib `level` (0-9). libpng picks
// the filter: none for palette pictures, as the PNG format recommends,
// adaptive for 24-bit ones.
QByteArray EncodePng(const QImage& picture, int level = kPngCompressionLevel);

}  // namespace convert
