// The image plugin on every length from empty to past the longest file it
// reads, with random content, by each name and by content, in the saved
// choices of the test's own: no crash (the sanitizer build runs this), by
// name the Qt adapter's picture of at most screen::ReadSize(ending) bytes
// with no more read, and a claim by content exactly when the recogniser's content
// rule says so.
#include "SavedChoices.h"
#include "screen_qt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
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

// Each length is read by one name in turn, and at a format's exact length
// by every name; the saved choice changes every kRun lengths (saving one
// waits for the disk).
TEST(ImagePluginFuzz, EveryLengthWithRandomContent)
{
    const std::vector<std::string_view> endings = screen::Endings();
    const auto longest = static_cast<qsizetype>(screen::LongestReadSize());
    std::mt19937 random(2024);
    int claimed = 0;
    for (qsizetype size = 0; size <= longest + 1; ++size) {
        QByteArray file(size, '\0');
        for (char& byte : file)
            byte = static_cast<char>(random() & 0xFF);
        // The first two bytes never begin another kind of file, so that
        // every file is read by name and a whole screen is claimed.
        if (size >= 2)
            file[0] = file[1] = '\x55';

        constexpr std::size_t kRun = 512;
        const auto turn = static_cast<std::size_t>(size);
        const screen::Choices saved = kChoices[turn / kRun % kChoices.size()];
        if (turn % kRun == 0)
            screen::SaveChoices(saved);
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
    QCoreApplication application(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(ORVANE_PLUGIN_DIR));
    return RUN_ALL_TESTS();
}
