// Screen files as Qt images: the decoder's output in a QImage, for any
// program that draws or saves with Qt Gui. Needs no widgets.
#pragma once

#include "screen.h"

#include <QByteArrayView>
#include <QImage>

namespace screen {

// A screen file of any length as a 256 x 192 QImage::Format_RGB32 picture,
// by the decoder's rules (bytes past 6911 are ignored, missing ones padded).
// Throws std::bad_alloc when the image cannot be allocated.
QImage ToQImage(QByteArrayView file);

}  // namespace screen
