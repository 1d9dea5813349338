// The saved choice read without Qt on any text, against QSettings reading
// the same text as the file it keeps the choice in: both must find the same
// colours, formats and border.
#include "choices_ini.h"

#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir folder;
    // A new name each time: QSettings keeps a file it has read, and reads it
    // again only when its size or time changes.
    static unsigned count = 0;
    const QString path = folder.filePath(QStringLiteral("orvane-%1.ini").arg(++count));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(size)) != static_cast<qint64>(size))
            std::abort();
    }
    screen::Choices qt;
    {
        const QSettings settings(path, QSettings::IniFormat);
        screen::Parse(settings.value(QStringLiteral("picture/colours")).toString().toStdString(), qt.colours);
        screen::Parse(settings.value(QStringLiteral("picture/formats")).toString().toStdString(), qt.formats);
        screen::ParseBorder(settings.value(QStringLiteral("picture/border")).toString().toStdString(), qt.border);
    }
    QFile::remove(path);
    const screen::Choices ours = screen::ChoicesFromIni(text);
    if (ours.colours != qt.colours || ours.formats != qt.formats || ours.border != qt.border)
        std::abort();
    return 0;
}
