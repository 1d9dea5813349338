#include "ScreenPng.h"

#include "picture_png.h"
#include "screen_qt.h"

#include <new>

namespace screen {

std::vector<std::uint8_t> ToPng(FileBytes file, std::string_view ending, const Choices& choices, int scale,
                                int level, int savedBorder)
{
    Request request = Fitting(choices, {scale, 0});
    request.savedBorder = savedBorder;
    return png::Encode(Load(ending, AsBytes(file), request), level);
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
