// Reading screen files through QImageReader: the handler behind an image
// format for each ending of the table of kinds (screen/kinds.cpp).
// Read-only; what a file is and its picture come from the reading
// pipeline, by its rules for files of any length.
#pragma once

#include "formats.h"

#include <QByteArray>
#include <QImageIOHandler>

#include <string>
#include <string_view>

class ScrHandler : public QImageIOHandler {
public:
    // Reads the device as a file named with `ending` (one of Endings(), or
    // "scr" for a file claimed by content) in `choices`.
    ScrHandler(std::string ending, const screen::Choices& choices);

    // The device holds a picture unless it begins like another kind of
    // file: named as a screen or claimed by content, it is read whatever
    // its length.
    bool canRead() const override;
    // A pipe, process or socket is read until it ends, waiting up to
    // kDeviceWaitMs at a time for more; a longer silence fails the read.
    bool read(QImage* image) override;
    static constexpr int kDeviceWaitMs = 30000;  // Qt's own default for such waits

    // Size and format, known from the first bytes without reading them.
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

    // The name endings (format keys) the plugin answers for, lower case.
    static bool IsEnding(std::string_view ending);

    // The ending a format key names, lower case; "scr" for any other key,
    // which is a file claimed by content.
    static std::string EndingOf(const QByteArray& format);

    // How a file named with `ending` is read when the user saved `saved`:
    // in the saved colours; ".scr" in the saved formats, and the other
    // endings with every format, since a program that names one wants it
    // read as such.
    static screen::Choices ChoicesFor(std::string_view ending, const screen::Choices& saved);

    // Whether the rest of `device`, asked for by a screen's name, may be
    // read as one: it does not begin like another kind of file, which its
    // own reader is left to read. Reads nothing from the device.
    static bool ClaimsByName(QIODevice* device);

    // Whether the rest of `device`, asked about with no format named, is a
    // screen file by its content alone (screen::IsScreenByContent), on a
    // device whose size is known. A screen refused here is still read by
    // name. Reads nothing from the device.
    static bool ClaimsContent(QIODevice* device);

private:
    qsizetype ReadSize(QIODevice* device) const;
    std::string ending_;
    screen::Choices choices_;
};
