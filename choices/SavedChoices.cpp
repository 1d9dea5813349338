#include "SavedChoices.h"

#ifdef ORVANE_SAVED_CHOICES_PLAIN
#include "SavedChoicesPlain.h"
#endif

#include <QSettings>
#include <QString>

#include <string_view>

namespace screen {

namespace {

// One INI file in the user's configuration folder (~/.config/Orvane on
// Linux, %APPDATA%\Orvane on Windows), whichever program reads it: the
// window, the converter or a plugin loaded by another program.
QSettings Settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvane"), QStringLiteral("orvane"));
}

// A choice's name as a setting's value. (Qt 5 takes no std::string_view.)
QString Value(std::string_view name) { return QString::fromLatin1(name.data(), static_cast<int>(name.size())); }

const QString kColoursKey = QStringLiteral("picture/colours");
const QString kFormatsKey = QStringLiteral("picture/formats");
const QString kBorderKey = QStringLiteral("picture/border");

}  // namespace

Choices SavedChoices()
{
#ifdef ORVANE_SAVED_CHOICES_PLAIN
    // The same file, read without QSettings, which stats the user's and the
    // system's files of the program and of its organisation on each
    // reading: a tenth of the window's start-up.
    return SavedChoicesWithoutQt();
#else
    const QSettings settings = Settings();
    Choices choices;
    Parse(settings.value(kColoursKey).toString().toStdString(), choices.colours);
    Parse(settings.value(kFormatsKey).toString().toStdString(), choices.formats);
    ParseBorder(settings.value(kBorderKey).toString().toStdString(), choices.border);
    return choices;
#endif
}

void SaveChoice(Colours colours) { Settings().setValue(kColoursKey, Value(Name(colours))); }

void SaveChoice(Formats formats) { Settings().setValue(kFormatsKey, Value(Name(formats))); }

void SaveBorderChoice(bool border) { Settings().setValue(kBorderKey, Value(BorderName(border))); }

void SaveChoices(const Choices& choices)
{
    SaveChoice(choices.colours);
    SaveChoice(choices.formats);
    SaveBorderChoice(choices.border);
}

}  // namespace screen
