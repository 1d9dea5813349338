// Reading screen files through QImageReader: the handler behind the "scr"
// image format. Read-only; the picture comes from the decoder, by its rules
// for files of any length.
#pragma once

#include <QByteArrayView>
#include <QImageIOHandler>

class ScrHandler : public QImageIOHandler {
public:
    // The device holds a picture when asked for by name ("scr", or the
    // ".scr" suffix), or by its content alone when ClaimsContent says so.
    bool canRead() const override;
    bool read(QImage* image) override;

    // Size and format are those of every screen, known without reading.
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

    // Whether the rest of `device`, asked about with no format named, is a
    // screen file: exactly 6912 bytes, on a device whose size is known,
    // that do not begin with another image or executable format's
    // signature. Screens carry no signature of their own, so that is all
    // content can tell; a screen refused here is still read by name.
    // Reads nothing from the device.
    static bool ClaimsContent(QIODevice* device);

    // The same rule on bytes already read: the first bytes of the file and
    // its whole size.
    static bool ClaimsContent(QByteArrayView head, qint64 size);
};
