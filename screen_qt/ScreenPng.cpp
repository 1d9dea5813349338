#include "ScreenPng.h"

#include "screen_qt.h"

#include <new>

namespace screen {

png::IndexedPicture PngView(const IndexedPicture& picture)
{
    return {picture.width, picture.height, picture.indices.data(), static_cast<std::size_t>(picture.width),
            picture.palette};
}

std::vector<std::uint8_t> ToPng(FileBytes file, std::string_view ending, const Choices& choices, int scale,
                                int level)
{
    const IndexedPicture picture =
        DecodeIndexed(Recognise(ending, AsBytes(file), choices.formats), AsBytes(file), {choices.colours, false});
    return png::EncodeIndexed(PngView(picture), scale, level);
}

std::vector<std::uint8_t> ToPng(const QImage& picture, int level)
{
    if (picture.format() == QImage::Format_Indexed8) {
        const auto colours = picture.colorTable();  // QVector in Qt 5, QList in Qt 6
        const std::vector<png::Colour> palette(colours.begin(), colours.end());
        return png::EncodeIndexed({picture.width(), picture.height(), picture.constBits(),
                                   static_cast<std::size_t>(picture.bytesPerLine()), palette},
                                  1, level);
    }
    const QImage colours = picture.convertToFormat(QImage::Format_RGB32);
    if (colours.isNull())
        throw std::bad_alloc();
    return png::EncodeColours({colours.width(), colours.height(), reinterpret_cast<const png::Colour*>(colours.constBits()),
                               static_cast<std::size_t>(colours.bytesPerLine()) / sizeof(png::Colour)},
                              level);
}

}  // namespace screen
