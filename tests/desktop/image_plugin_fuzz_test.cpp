// The image plugin on every length from empty to past the screen's longest
// read and on the lengths that matter beyond it (Lengths), with random
// content, by each name and by content, in the saved choices of the test's
// own: no crash (the sanitizer build runs this), by name the Qt adapter's
// picture of at most screen::ReadSize(ending) bytes with no more read, and
// a claim by content exactly when the recogniser's content rule says so.
#include "SavedChoices.h"
#include "screen_qt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {


constexpr std::array kChoices = {
    screen::Choices{screen::Colours::Plain, screen::Formats::Screen},
    screen::Choices{screen::Colours::Plain, screen::Formats::All},
    screen::Choices{screen::Colours::Spectrum, screen::Formats::Screen},
    screen::Choices{screen::Colours::Spectrum, screen::Formats::All},
};

bool IsFormatLength(qsizetype size)
{
    const auto kinds = screen::Kinds();
    return std::any_of(kinds.begin(), kinds.end(),
                       [size](const screen::Kind& kind) { return static_cast<qsizetype>(kind.size) == size; });
}

// The endings of picture files: game files have fuzz tests of their own.
std::vector<std::string_view> PictureEndings()
{
    std::vector<std::string_view> endings = screen::DesktopEndings();
    std::erase_if(endings, [](std::string_view ending) { return screen::GameKind(ending) != nullptr; });
    return endings;
}

// Every length up to one past the screen's read, then, up to one past the
// longest read (a Layer 2 picture's, four times as long), the lengths
// around each kind's, with and without a +3DOS header, and around each
// ending's read, and every 61st between: every length there would take
// minutes in the sanitizer build.
std::vector<qsizetype> Lengths()
{
    const auto screenRead = static_cast<qsizetype>(screen::ReadSize(screen::ScreenKind().ending));
    const auto longest = static_cast<qsizetype>(screen::LongestReadSize());
    std::set<qsizetype> lengths;
    for (qsizetype size = 0; size <= screenRead + 1; ++size)
        lengths.insert(size);
    for (qsizetype size = screenRead; size <= longest + 1; size += 61)
        lengths.insert(size);
    const auto around = [&](qsizetype centre) {
        for (qsizetype d = -2; d <= 2; ++d)
            if (centre + d >= 0 && centre + d <= longest + 1)
                lengths.insert(centre + d);
    };
    for (const screen::Kind& kind : screen::Kinds()) {
        around(static_cast<qsizetype>(kind.size));
        around(static_cast<qsizetype>(screen::kPlus3DosHeaderSize + kind.size));
    }
    for (const std::string_view ending : PictureEndings())
        around(static_cast<qsizetype>(screen::ReadSize(ending)));
    lengths.insert(longest + 1);
    return {lengths.begin(), lengths.end()};
}

// Each length is read by one name in turn, and at a format's exact length
// by every name; the saved choice changes every kRun lengths (saving one
// waits for the disk).
TEST(ImagePluginFuzz, EveryLengthWithRandomContent)
{
    const std::vector<std::string_view> endings = PictureEndings();
    const auto longest = static_cast<qsizetype>(screen::LongestReadSize());
    // Each length the start of one random stream: made once, as a file of
    // every length made anew would take time that grows with its square.
    std::mt19937 random(2024);
    QByteArray stream(longest + 1, '\0');
    for (char& byte : stream)
        byte = static_cast<char>(random() & 0xFF);
    int claimed = 0;
    std::size_t savedChoice = kChoices.size();  // none yet
    for (const qsizetype size : Lengths()) {
        QByteArray file = stream.left(size);
        // The first two bytes never begin another kind of file, so that
        // every file is read by name and a whole screen is claimed.
        if (size >= 2)
            file[0] = file[1] = '\x55';

        constexpr std::size_t kRun = 512;
        const auto turn = static_cast<std::size_t>(size);
        const std::size_t choice = turn / kRun % kChoices.size();
        const screen::Choices saved = kChoices[choice];
        if (choice != savedChoice) {
            screen::SaveChoices(saved);
            savedChoice = choice;
        }
        for (std::size_t e = 0; e < endings.size(); ++e) {
            if (turn % endings.size() != e && !IsFormatLength(size))
                continue;
            const std::string ending(endings[e]);
            const auto readSize = static_cast<qsizetype>(screen::ReadSize(ending));
            QBuffer named;
            named.setData(file);
            named.open(QIODevice::ReadOnly);
            QImageReader byName(&named, ending.c_str());
            ASSERT_EQ(byName.read(), screen::ToQImage(file.left(readSize), ending, saved))
                << "size " << size << ", " << ending;
            ASSERT_LE(named.pos(), readSize) << "size " << size << ", " << ending;
        }

        QBuffer unnamed;
        unnamed.setData(file);
        unnamed.open(QIODevice::ReadOnly);
        const bool isScreen = QImageReader::imageFormat(&unnamed) == "scr";
        ASSERT_EQ(isScreen, screen::IsScreenByContent(screen::AsBytes(file.left(128)), static_cast<std::uint64_t>(size)))
            << "size " << size;
        claimed += isScreen;
    }
    EXPECT_EQ(claimed, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The plugin reads the saved choices from a folder of the test's own.
    const QTemporaryDir configuration;
    if (!configuration.isValid())
        return 1;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configuration.path());
    // Where programs read it without QSettings, as the folder of settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    QCoreApplication application(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(ORVANE_PLUGIN_DIR));
    return RUN_ALL_TESTS();
}
