// The "scr" image format plugin: ZX Spectrum screen files for any Qt
// program that reads pictures through QImageReader.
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
    // Asked by name or suffix, in any case: "scr" and nothing else.
    if (!format.isEmpty())
        return format.toLower() == "scr" ? CanRead : Capabilities();
    // Asked what the content is.
    return ScrHandler::ClaimsContent(device) ? CanRead : Capabilities();
}

QImageIOHandler* ScrPlugin::create(QIODevice* device, const QByteArray&) const
{
    auto* handler = new ScrHandler;
    handler->setDevice(device);
    handler->setFormat("scr");
    return handler;
}

#include "main.moc"
