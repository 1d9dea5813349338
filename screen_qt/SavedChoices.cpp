#include "SavedChoices.h"

#include <QSettings>
#include <QString>

namespace screen {

namespace {

// One INI file in the user's configuration folder (~/.config/Orvane on
// Linux, %APPDATA%\Orvane on Windows), whichever program reads it: the
// window, the converter or a plugin loaded by another program.
QSettings Settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvane"), QStringLiteral("orvane"));
}

const QString kColoursKey = QStringLiteral("picture/colours");
const QString kFormatsKey = QStringLiteral("picture/formats");

}  // namespace

Choices SavedChoices()
{
    const QSettings settings = Settings();
    Choices choices;
    Parse(settings.value(kColoursKey).toString().toStdString(), choices.colours);
    Parse(settings.value(kFormatsKey).toString().toStdString(), choices.formats);
    return choices;
}

void SaveChoice(Colours colours) { Settings().setValue(kColoursKey, QString::fromLatin1(Name(colours))); }

void SaveChoice(Formats formats) { Settings().setValue(kFormatsKey, QString::fromLatin1(Name(formats))); }

void SaveChoices(const Choices& choices)
{
    SaveChoice(choices.colours);
    SaveChoice(choices.formats);
}

}  // namespace screen
