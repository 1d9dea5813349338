// The closed form's picture of a file (FormatsClosedForm.h) as an opaque
// RGB32 QImage, to compare with what the programs show and write.
#pragma once

#include "support/FormatsClosedForm.h"

#include <QByteArray>
#include <QImage>

#include <string>

inline QImage ClosedFormImage(const std::string& format, const QByteArray& file, bool spectrum, bool flashPhase = false)
{
    const closed_form::Picture picture =
        closed_form::Decode(format, closed_form::Bytes(file.begin(), file.end()), {spectrum, flashPhase});
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            image.setPixel(x, y, 0xFF000000 | picture.pixels[static_cast<std::size_t>(y * picture.width + x)]);
    return image;
}
