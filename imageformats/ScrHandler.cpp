#include "ScrHandler.h"

#include "screen_qt.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QVariant>

#include <algorithm>
#include <new>
#include <utility>

ScrHandler::ScrHandler(std::string ending, const screen::Choices& choices)
    : ending_(std::move(ending)), choices_(choices)
{
}

bool ScrHandler::IsEnding(std::string_view ending) { return screen::IsScreenEnding(ending, screen::Formats::All); }

std::string ScrHandler::EndingOf(const QByteArray& format)
{
    const QByteArray key = format.toLower();
    const std::string ending(key.constData(), static_cast<std::size_t>(key.size()));
    return IsEnding(ending) ? ending : std::string(screen::ScreenKind().ending);
}

screen::Choices ScrHandler::ChoicesFor(std::string_view ending, const screen::Choices& saved)
{
    screen::Choices choices = saved;
    if (ending != screen::ScreenKind().ending)
        choices.formats = screen::Formats::All;
    return choices;
}

bool ScrHandler::ClaimsByName(QIODevice* device)
{
    if (!device || !device->isReadable())
        return false;
    const QByteArray head = device->peek(static_cast<qint64>(screen::kOtherFormatHeadSize));
    return !screen::BeginsLikeOtherFormat(screen::AsBytes(head));
}

bool ScrHandler::ClaimsContent(QIODevice* device)
{
    if (!device || !device->isReadable() || device->isSequential())
        return false;
    const qint64 size = device->size() - device->pos();
    if (size < 0)
        return false;
    const QByteArray head = device->peek(static_cast<qint64>(screen::kPlus3DosHeaderSize));
    return screen::IsScreenByContent(screen::AsBytes(head), static_cast<std::uint64_t>(size));
}

bool ScrHandler::canRead() const
{
    // Created for content only when ClaimsContent said yes, which no file
    // that begins like another kind passes either.
    if (!ClaimsByName(device()))
        return false;
    setFormat(QByteArray::fromStdString(ending_));
    return true;
}

// What to read of `device` for a file of this ending: ReadSize, or, from a
// device that knows its size, no more than the file and a byte (a game
// file's bound is 16 MiB, and Qt allocates what a read asks for).
qsizetype ScrHandler::ReadSize(QIODevice* device) const
{
    const auto bound = static_cast<qsizetype>(screen::ReadSize(ending_));
    if (device->isSequential())
        return bound;
    return std::min<qsizetype>(bound, static_cast<qsizetype>(std::max<qint64>(device->size(), 0)) + 1);
}

bool ScrHandler::read(QImage* image)
{
    if (!canRead())
        return false;
    // A read of fewer than ReadSize bytes is the whole file, whose length
    // tells the kind; bytes past that are part of no picture.
    const qsizetype readSize = ReadSize(device());
    QByteArray file;
    while (file.size() < readSize) {
        const QByteArray more = device()->read(readSize - file.size());
        if (!more.isEmpty()) {
            file.append(more);
            continue;
        }
        // A pipe, process or socket may have more to come: its end is when
        // it says no more will; waiting the whole time for nothing is not.
        if (!device()->isSequential())
            break;
        QElapsedTimer waited;
        waited.start();
        if (device()->waitForReadyRead(kDeviceWaitMs))
            continue;
        if (waited.elapsed() >= kDeviceWaitMs)
            return false;
        break;
    }
    try {
        *image = screen::ToQImage(file, ending_, choices_);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const screen::NoScreen&) {
        // A game file with no screen is no picture.
        return false;
    }
    return true;
}

QVariant ScrHandler::option(ImageOption option) const
{
    if (option == ImageFormat)
        return QImage::Format_RGB32;
    if (option != Size || !device())
        return {};
    // The format, and so the size, depends on the file's length and header.
    const QByteArray file = device()->peek(ReadSize(device()));
    try {
        const screen::PictureSize size = screen::Look(ending_, screen::AsBytes(file), choices_).natural;
        return QSize(size.width, size.height);
    } catch (const screen::NoScreen&) {
        return {};
    }
}

bool ScrHandler::supportsOption(ImageOption option) const { return option == Size || option == ImageFormat; }
