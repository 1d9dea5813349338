// The saved choice read without Qt (files::ReadUserSettings and
// screen::ChoicesFromIni) against QSettings: what the window writes reads
// back the same, and hand-made files read as QSettings reads them.
#include "SavedChoices.h"
#include "choices_ini.h"
#include "files_plain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The test's own configuration folder, set before QSettings first looks
// for it (it keeps the first it finds for the whole process).
const QTemporaryDir& ConfigHome()
{
    static const QTemporaryDir folder = [] {
        QTemporaryDir made;
        setenv("XDG_CONFIG_HOME", QFile::encodeName(made.path()).constData(), 1);
        return made;
    }();
    return folder;
}

QString SettingsPath() { return ConfigHome().filePath(QStringLiteral("Orvane/orvane.ini")); }

screen::Choices ReadWithoutQt() { return screen::ChoicesFromIni(files::ReadUserSettings()); }

void Write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

// The choice as QSettings reads it from the file at `path`.
screen::Choices ReadWithQSettings(const QString& path)
{
    const QSettings settings(path, QSettings::IniFormat);
    screen::Choices choices;
    screen::Parse(settings.value(QStringLiteral("picture/colours")).toString().toStdString(), choices.colours);
    screen::Parse(settings.value(QStringLiteral("picture/formats")).toString().toStdString(), choices.formats);
    screen::ParseBorder(settings.value(QStringLiteral("picture/border")).toString().toStdString(), choices.border);
    return choices;
}

std::string Describe(const screen::Choices& choices)
{
    return std::string(screen::Name(choices.colours)) + "/" + std::string(screen::Name(choices.formats)) + "/border " +
           std::string(screen::BorderName(choices.border));
}

const screen::Choices kEveryChoice[] = {
    {screen::Colours::Plain, screen::Formats::Screen},
    {screen::Colours::Plain, screen::Formats::All},
    {screen::Colours::Spectrum, screen::Formats::Screen},
    {screen::Colours::Spectrum, screen::Formats::All},
};

TEST(ChoicesFromIni, ReadsBackEveryChoiceTheWindowSaves)
{
    ConfigHome();
    QFile::remove(SettingsPath());
    for (const screen::Choices& saved : kEveryChoice) {
        screen::SaveChoices(saved);
        EXPECT_EQ(Describe(ReadWithoutQt()), Describe(saved));
        EXPECT_EQ(Describe(screen::SavedChoices()), Describe(saved));
    }
    // One choice changed at a time, the other kept, as the menu saves them.
    screen::SaveChoices(kEveryChoice[0]);
    screen::SaveChoice(screen::Formats::All);
    EXPECT_EQ(Describe(ReadWithoutQt()), Describe(kEveryChoice[1]));
    screen::SaveChoice(screen::Colours::Spectrum);
    EXPECT_EQ(Describe(ReadWithoutQt()), Describe(kEveryChoice[3]));
}

TEST(ChoicesFromIni, FindsTheChoiceAmongOtherSectionsAndKeys)
{
    ConfigHome();
    QFile::remove(SettingsPath());
    for (const screen::Choices& saved : kEveryChoice) {
        {
            // Keys before and after ours, in their sections and in ours, as
            // another version of the program might keep.
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvane"),
                               QStringLiteral("orvane"));
            settings.setValue(QStringLiteral("colours"), QStringLiteral("spectrum"));
            settings.setValue(QStringLiteral("formats"), QStringLiteral("all"));
            settings.setValue(QStringLiteral("a/colours"), QStringLiteral("spectrum"));
            settings.setValue(QStringLiteral("picture/colours-old"), QStringLiteral("spectrum"));
            settings.setValue(QStringLiteral("picture/zoom"), 3);
            settings.setValue(QStringLiteral("window/geometry"), QByteArray("\x01\x02,=;\"", 7));
            settings.setValue(QStringLiteral("window/colours"), QStringLiteral("spectrum"));
            settings.setValue(QStringLiteral("picture/note"), QStringLiteral("a; b, c = \"all\""));
        }
        screen::SaveChoices(saved);
        EXPECT_EQ(Describe(ReadWithoutQt()), Describe(saved)) << files::ReadUserSettings();
    }
}

TEST(ChoicesFromIni, AMissingOrUnreadableFileGivesTheDefaults)
{
    ConfigHome();
    QFile::remove(SettingsPath());
    EXPECT_EQ(Describe(ReadWithoutQt()), Describe({}));
    // A folder where the file would be.
    ASSERT_TRUE(QDir().mkpath(SettingsPath()));
    EXPECT_EQ(Describe(ReadWithoutQt()), Describe({}));
    ASSERT_TRUE(QDir(SettingsPath()).removeRecursively());
}

// Bytes outside ASCII at either end of a value: Qt's decoder drops some (a
// byte order mark first, an unfinished sequence last) and turns the rest
// into characters no choice's name has. Every byte and pair of bytes.
TEST(ChoicesFromIni, ReadsEveryHighByteEndingAsQSettingsReadsIt)
{
    const QTemporaryDir folder;
    std::vector<std::string> endings;
    for (int first = 0x80; first <= 0xFF; ++first) {
        endings.emplace_back(1, static_cast<char>(first));
        for (int second = 0x80; second <= 0xFF; ++second)
            endings.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
    int differing = 0, count = 0;
    for (const std::string& ending : endings) {
        const std::string atTheEnd = "[picture]\ncolours=spectrum" + ending;
        const std::string atTheStart = "[picture]\ncolours=" + ending + "spectrum\n";
        for (const std::string& text : {atTheEnd, atTheStart}) {
            // A new name each time: QSettings keeps a file it has read, and
            // reads it again only when its size or time changes.
            const QString path = folder.filePath(QStringLiteral("orvane-%1.ini").arg(++count));
            Write(path, QByteArray::fromStdString(text));
            const screen::Choices qt = ReadWithQSettings(path);
            QFile::remove(path);
            const screen::Choices ours = screen::ChoicesFromIni(text);
            if (ours.colours != qt.colours && ++differing <= 10)
                ADD_FAILURE() << "read otherwise than QSettings reads it: "
                              << QByteArray::fromStdString(text).toPercentEncoding().toStdString();
        }
    }
    EXPECT_EQ(differing, 0);
}

// Files written by hand: each reads as QSettings reads it, and as expected.
struct HandWritten {
    const char* what;
    const char* text;
    screen::Choices expected;
};

void PrintTo(const HandWritten& c, std::ostream* out) { *out << c.what; }

class HandWrittenTest : public testing::TestWithParam<HandWritten> {};

TEST_P(HandWrittenTest, ReadsAsQSettingsReadsIt)
{
    const HandWritten& c = GetParam();
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orvane.ini"));
    Write(path, c.text);

    EXPECT_EQ(Describe(ReadWithQSettings(path)), Describe(c.expected)) << "QSettings reads the case otherwise";
    EXPECT_EQ(Describe(screen::ChoicesFromIni(c.text)), Describe(c.expected));
}

constexpr screen::Choices kDefaults{};
constexpr screen::Choices kSpectrum{screen::Colours::Spectrum, screen::Formats::Screen};
constexpr screen::Choices kAll{screen::Colours::Plain, screen::Formats::All};
constexpr screen::Choices kBoth{screen::Colours::Spectrum, screen::Formats::All};
constexpr screen::Choices kBordered{screen::Colours::Plain, screen::Formats::Screen, true};

INSTANTIATE_TEST_SUITE_P(
    Cases, HandWrittenTest,
    testing::Values(
        HandWritten{"plain", "[picture]\ncolours=spectrum\nformats=all\n", kBoth},
        HandWritten{"border", "[picture]\nborder=on\n", kBordered},
        HandWritten{"border_off", "[picture]\nborder=off\nformats=all\n", kAll},
        HandWritten{"border_not_a_choice", "[picture]\nborder=true\n", kDefaults},
        HandWritten{"windows_line_ends", "[picture]\r\ncolours=spectrum\r\nformats=all\r\n", kBoth},
        HandWritten{"byte_order_mark", "\xEF\xBB\xBF[picture]\ncolours=spectrum\n", kSpectrum},
        HandWritten{"no_final_line_end", "[picture]\nformats=all", kAll},
        HandWritten{"spaces", "  [ picture ]  \n  colours  =  spectrum  \n\tformats\t=\tall\t\n", kBoth},
        HandWritten{"quoted", "[picture]\ncolours=\"spectrum\"\nformats = \"all\" \n", kBoth},
        HandWritten{"quoted_spaces_kept", "[picture]\ncolours=\" spectrum\"\nformats=\"all \"\n", kDefaults},
        HandWritten{"comments", "; saved\n[picture] ; ours\ncolours=spectrum ; the machine's\n;formats=all\n",
                    kSpectrum},
        HandWritten{"semicolon_in_quotes", "[picture]\ncolours=\"spectrum;\"\n", kDefaults},
        HandWritten{"escapes", "[picture]\ncolours=spectr\\x75m\nformats=\\141ll\n", kBoth},
        HandWritten{"escaped_quote", "[picture]\ncolours=\\\"spectrum\\\"\n", kDefaults},
        HandWritten{"list", "[picture]\ncolours=spectrum, plain\nformats=all,\n", kDefaults},
        HandWritten{"at_forms", "[picture]\ncolours=@String(spectrum)\nformats=@ByteArray(all)\n", kBoth},
        HandWritten{"other_at_forms", "[picture]\ncolours=@@spectrum\nformats=@Invalid()\n", kDefaults},
        HandWritten{"names_are_case_sensitive", "[Picture]\ncolours=spectrum\n[picture]\nFormats=all\n",
                    kDefaults},
        HandWritten{"values_are_case_sensitive", "[picture]\ncolours=Spectrum\nformats=ALL\n", kDefaults},
        HandWritten{"escaped_names", "[pictur%65]\ncolour%73=spectrum\n", kSpectrum},
        HandWritten{"last_wins", "[picture]\ncolours=spectrum\ncolours=plain\nformats=all\n", kAll},
        HandWritten{"repeated_section",
                    "[picture]\ncolours=spectrum\n[window]\ncolours=plain\nformats=all\n[picture]\nformats=all\n",
                    kBoth},
        HandWritten{"only_its_section", "[General]\npicture\\colours=spectrum\n[window]\nformats=all\n",
                    kDefaults},
        HandWritten{"a_section_between_it_and_its_keys", "[picture]\ncolours=spectrum\n[picture\\a]\nx=1\n", kDefaults},
        HandWritten{"a_section_after_its_keys", "[picture]\ncolours=spectrum\n[picture\\d]\nx=1\n", kSpectrum},
        // Read when colours is asked for, the section gives formats too,
        // though picture/d comes between picture/colours and picture/formats.
        HandWritten{"a_section_between_its_keys", "[picture]\nformats=all\n[picture\\d]\nx=1\n", kAll},
        HandWritten{"a_key_again_in_a_later_section",
                    "[picture]\ncolours=spectrum\nformats=all\n[window]\nx=1\n[picture]\ncolours=plain\n", kAll},
        HandWritten{"unknown_value_keeps_the_default", "[picture]\ncolours=sepia\nformats=all\n", kAll},
        // What Qt's decoding and trimming leave of odd bytes.
        HandWritten{"ends_in_a_backslash", "[picture]\nformats=all\ncolours=spectrum\\", kBoth},
        HandWritten{"unfinished_utf8_at_the_end", "[picture]\nformats=all \xEB\n", kAll},
        // Qt waits for the rest of a sequence after any byte that can begin
        // one, and only those.
        HandWritten{"unfinished_sequences_at_the_end", "[picture]\nformats=all\xF0\x80\ncolours=spectrum\xE0", kBoth},
        HandWritten{"bytes_that_begin_no_sequence_at_the_end", "[picture]\nformats=all\xC1\ncolours=spectrum\xF5\xA4",
                    kDefaults},
        HandWritten{"byte_order_mark_in_a_value", "[picture]\ncolours=\xEF\xBB\xBFspectrum\n", kSpectrum},
        HandWritten{"other_utf8_in_a_value", "[picture]\ncolours=spectrum\xC2\xA0\nformats=\xEB" "all\n", kDefaults},
        HandWritten{"byte_order_mark_before_a_name", "[\xEF\xBB\xBFpicture]\n\xEF\xBB\xBF" "formats=all\n", kAll},
        HandWritten{"byte_order_mark_within_a_name",
                    "[picture]\n%63\xEF\xBB\xBF" "olours=spectrum\n \xEF\xBB\xBF formats=all\n", kDefaults},
        HandWritten{"vertical_tabs_around_a_key", "[picture]\n\vformats\f=all\n", kAll},
        HandWritten{"empty", "", kDefaults}),
    [](const testing::TestParamInfo<HandWritten>& info) { return std::string(info.param.what); });

}  // namespace
