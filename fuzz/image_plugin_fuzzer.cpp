// The image handler on any bytes: asked about content, it claims only what
// the recogniser's content rule takes and reads nothing; read by each name
// in each choice, it declines exactly the files that begin like another
// kind, and otherwise gives the Qt adapter's picture of at most ReadSize
// (of its ending) bytes, of the size it told beforehand, reading no more
// than that.
#include "ScrHandler.h"
#include "screen_qt.h"

#include <QBuffer>
#include <QImage>
#include <QSize>
#include <QVariant>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);

    const QByteArray head = file.left(static_cast<qsizetype>(screen::kPlus3DosHeaderSize));
    if (ScrHandler::ClaimsContent(&buffer) != screen::IsScreenByContent(screen::AsBytes(head), size))
        std::abort();
    if (buffer.pos() != 0)
        std::abort();

    const bool otherKind = screen::BeginsLikeOtherFormat(screen::AsBytes(file));
    for (const std::string_view endingView : screen::DesktopEndings())
        for (const screen::Colours colours : {screen::Colours::Plain, screen::Colours::Spectrum})
            for (const screen::Formats formats : {screen::Formats::Screen, screen::Formats::All}) {
                const std::string ending(endingView);
                const auto readSize = static_cast<qsizetype>(screen::ReadSize(ending));
                const screen::Choices choices = ScrHandler::ChoicesFor(ending, {colours, formats});
                buffer.seek(0);
                ScrHandler handler(ending, choices);
                handler.setDevice(&buffer);
                const QVariant told = handler.option(QImageIOHandler::Size);
                if (buffer.pos() != 0)
                    std::abort();
                QImage picture;
                const bool read = handler.read(&picture);
                // A picture file is always read, unless it is of another
                // kind; a game file only when it has a screen.
                const bool game = screen::GameKind(ending) != nullptr;
                if ((read && otherKind) || (!read && !otherKind && !game) || buffer.pos() > readSize)
                    std::abort();
                if (read && (picture != screen::ToQImage(file.left(readSize), ending, choices) ||
                             told.toSize() != picture.size()))
                    std::abort();
            }
    return 0;
}
