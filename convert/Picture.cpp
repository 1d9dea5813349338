#include "Picture.h"

#include "screen_qt.h"

#include <QBuffer>
#include <QImageWriter>

#include <new>

namespace convert {

QSize PictureSize(const Sizing& sizing, QSize natural)
{
    // Every format is wider than high.
    if (sizing.fit > 0)
        return {sizing.fit, sizing.fit * natural.height() / natural.width()};
    return {natural.width() * sizing.scale, natural.height() * sizing.scale};
}

QImage Picture(QByteArrayView file, std::string_view ending, const screen::Choices& choices, const Sizing& sizing)
{
    const QImage indexed = screen::ToIndexedQImage(file, ending, choices);
    const QSize size = PictureSize(sizing, indexed.size());
    if (size == indexed.size())
        return indexed;
    if (size.width() < indexed.width()) {
        const QImage colours = indexed.convertToFormat(QImage::Format_RGB32);
        if (colours.isNull())
            throw std::bad_alloc();
        return colours.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage enlarged = indexed.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (enlarged.isNull())
        throw std::bad_alloc();
    return enlarged;
}

QByteArray EncodePng(const QImage& picture, int level)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt maps its 0-100 compression onto zlib's levels as c * 9 / 91.
    writer.setCompression((level * 91 + 8) / 9);
    if (!writer.write(picture))
        throw std::bad_alloc();  // a buffer refuses bytes only when memory runs out
    return png;
}

}  // namespace convert
