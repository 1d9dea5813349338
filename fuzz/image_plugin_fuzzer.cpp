// The "scr" image handler on any bytes: read by name, it gives the
// decoder's picture; asked about content, it claims only whole screens.
#include "ScrHandler.h"
#include "screen_qt.h"

#include <QBuffer>
#include <QImage>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);

    if (ScrHandler::ClaimsContent(&buffer) && size != 6912)
        std::abort();
    if (buffer.pos() != 0)
        std::abort();

    ScrHandler handler;
    handler.setDevice(&buffer);
    QImage picture;
    if (!handler.read(&picture) || picture != screen::ToQImage(file))
        std::abort();
    return 0;
}
