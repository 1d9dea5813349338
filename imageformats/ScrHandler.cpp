#include "ScrHandler.h"

#include "screen.h"
#include "screen_qt.h"

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QVariant>

#include <array>
#include <new>
#include <string_view>

namespace {

// The beginnings of files that are something else, and the formats a Qt
// program is likeliest to be shown: an image library's picture formats and
// "MZ", which a Windows screensaver (also "*.scr") begins with.
constexpr std::array<std::string_view, 14> kOtherSignatures = {
    std::string_view("\x89PNG\r\n\x1A\n", 8),
    std::string_view("\xFF\xD8\xFF", 3),  // JPEG
    std::string_view("GIF87a"),
    std::string_view("GIF89a"),
    std::string_view("BM"),  // BMP
    std::string_view("MZ"),  // DOS and Windows executables
    std::string_view("II*\0", 4),  // TIFF, little-endian
    std::string_view("MM\0*", 4),  // TIFF, big-endian
    std::string_view("RIFF"),  // WebP and other RIFF files
    std::string_view("\0\0\1\0", 4),  // ICO
    std::string_view("\0\0\2\0", 4),  // CUR
    std::string_view("/* XPM */"),
    std::string_view("#define"),  // XBM
    std::string_view("\x7F" "ELF"),
};

constexpr qint64 kHeadSize = 9;  // the longest signature

// PBM, PGM and PPM: "P1" to "P6" and white space.
bool IsPortableAnymap(QByteArrayView head)
{
    return head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
           (head[2] == ' ' || head[2] == '\t' || head[2] == '\n' || head[2] == '\r');
}

}  // namespace

bool ScrHandler::ClaimsContent(QByteArrayView head, qint64 size)
{
    if (size != static_cast<qint64>(screen::kFileSize))
        return false;
    const std::string_view begins(head.data(), static_cast<std::size_t>(head.size()));
    for (const std::string_view signature : kOtherSignatures)
        if (begins.starts_with(signature))
            return false;
    return !IsPortableAnymap(head);
}

bool ScrHandler::ClaimsContent(QIODevice* device)
{
    if (!device || !device->isReadable() || device->isSequential())
        return false;
    return ClaimsContent(device->peek(kHeadSize), device->size() - device->pos());
}

bool ScrHandler::canRead() const
{
    if (!device() || !device()->isReadable())
        return false;
    // Created for content only when ClaimsContent said yes; by name any
    // device holds a screen.
    setFormat("scr");
    return true;
}

bool ScrHandler::read(QImage* image)
{
    if (!canRead())
        return false;
    // Bytes past a screen file's size are not part of the picture.
    QByteArray file;
    while (file.size() < static_cast<qsizetype>(screen::kFileSize)) {
        const QByteArray more = device()->read(static_cast<qint64>(screen::kFileSize) - file.size());
        if (more.isEmpty())
            break;
        file.append(more);
    }
    try {
        *image = screen::ToQImage(file);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

QVariant ScrHandler::option(ImageOption option) const
{
    if (option == Size)
        return QSize(screen::kWidth, screen::kHeight);
    if (option == ImageFormat)
        return QImage::Format_RGB32;
    return {};
}

bool ScrHandler::supportsOption(ImageOption option) const { return option == Size || option == ImageFormat; }
