// A screen file as the picture the converter writes, and that picture as
// PNG. Qt Gui only.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace convert {

// How large the written picture is: the screen enlarged `scale` times, or,
// with `fit` above 0, the largest picture of the screen's shape (4:3, square
// pixels) that fits in fit x fit.
struct Sizing {
    int scale = 1;
    int fit = 0;
};

QSize PictureSize(const Sizing& sizing);

// The screen's eight colours as an 8-bit palette picture, index = the
// Spectrum's colour number. `rgb32` holds only those colours, opaque.
QImage ToPalette(const QImage& rgb32);

// The picture of a screen file of any length, by the decoder's rules, in
// its eight-colour palette, enlarged with nearest neighbour; a picture
// smaller than the screen is smoothed instead (24-bit colour), so that a
// thumbnail keeps what a nearest-neighbour reduction would drop.
QImage Picture(QByteArrayView file, const Sizing& sizing);

// zlib level of every PNG written. Measured on screens (encode/L in
// bench/convert_bench.cpp): palette pictures at level 3 take about a third
// of the default level's (6) time for about a quarter more bytes.
inline constexpr int kPngCompressionLevel = 3;

// `picture` as PNG, with Qt's encoder at zlib `level` (0-9). libpng picks
// the filter: none for palette pictures, as the PNG format recommends,
// adaptive for 24-bit ones.
QByteArray EncodePng(const QImage& picture, int level = kPngCompressionLevel);

}  // namespace convert
