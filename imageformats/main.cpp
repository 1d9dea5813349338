// The screen image format plugin: ZX Spectrum screen files, and the other
// layouts the recogniser knows, for any Qt program that reads pictures
// through QImageReader.
#include "SavedChoices.h"
#include "ScrHandler.h"

#include <QImageIOPlugin>

class ScrPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "scr.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

QImageIOPlugin::Capabilities ScrPlugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    // Asked by name or suffix, in any case: one of our endings, unless the
    // device begins like another kind of file, which is then found by its
    // content. No device: whether the format is read at all.
    if (!format.isEmpty()) {
        const QByteArray key = format.toLower();
        if (!ScrHandler::IsEnding(std::string_view(key.constData(), static_cast<std::size_t>(key.size()))))
            return {};
        return !device || ScrHandler::ClaimsByName(device) ? CanRead : Capabilities();
    }
    // Asked what the content is.
    return ScrHandler::ClaimsContent(device) ? CanRead : Capabilities();
}

QImageIOHandler* ScrPlugin::create(QIODevice* device, const QByteArray& format) const
{
    // Named as ours, or (any other key) claimed by content as a screen.
    const std::string ending = ScrHandler::EndingOf(format);
    auto* handler = new ScrHandler(ending, ScrHandler::ChoicesFor(ending, screen::SavedChoices()));
    handler->setDevice(device);
    handler->setFormat(QByteArray::fromStdString(ending));
    return handler;
}

#include "main.moc"
