// Screen files as Qt images: the decoder's output in a QImage, for any
// program that draws or saves with Qt Gui. Needs no widgets.
#pragma once

#include "file_bytes.h"
#include "formats.h"
#include "pipeline.h"
#include "screen.h"

#include <QImage>

#include <string_view>

namespace screen {

// A screen file of any length as a 256 x 192 QImage::Format_RGB32 picture,
// by the decoder's rules (bytes past 6911 are ignored, missing ones padded).
// Throws std::bad_alloc when the image cannot be allocated.
QImage ToQImage(FileBytes file);

// A picture from the pipeline as a QImage: a palette picture as
// QImage::Format_Indexed8 (opaque colours), enlarged `scale` times; a
// colour picture as QImage::Format_RGB32 (its pixels' top byte made
// opaque). Throws std::bad_alloc.
QImage ToQImage(Picture picture);

// The picture of a file of any kind, as the pipeline reads it: `ending` is
// the name's ending (EndingOf), `file` its first ReadSize(ending) bytes or
// all of a shorter file. QImage::Format_RGB32, the layout's size. Throws
// std::bad_alloc.
// `savedBorder` is the border colour a game file saved with the screen.
QImage ToQImage(FileBytes file, std::string_view ending, const Choices& choices, bool flashPhase = false,
                int savedBorder = -1);

// The same picture as QImage::Format_Indexed8 with the format's palette
// (opaque), the flash phase off.
QImage ToIndexedQImage(FileBytes file, std::string_view ending, const Choices& choices);

// The bytes of a QByteArray as the decoder takes them, valid as long as
// `file`'s own bytes are. By reference and through constData(): in Qt 5,
// FileBytes is the array itself, and data() on a copy would detach it into
// bytes that die with the copy.
inline std::span<const std::byte> AsBytes(const FileBytes& file)
{
    return std::as_bytes(std::span(file.constData(), static_cast<std::size_t>(file.size())));
}

}  // namespace screen
