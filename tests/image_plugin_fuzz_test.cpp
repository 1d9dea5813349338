// The "scr" image plugin on every length from empty to one byte past a
// screen file, with random content, by name and by content: no crash (the
// sanitizer build runs this), the decoder's pixels by name, and a claim by
// content exactly when the content rule says so.
#include "screen_qt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(ImagePluginFuzz, EveryLengthWithRandomContent)
{
    std::mt19937 random(2024);
    int claimed = 0;
    for (qsizetype size = 0; size <= 6913; ++size) {
        QByteArray file(size, '\0');
        for (char& byte : file)
            byte = static_cast<char>(random() & 0xFF);
        // The first two bytes never begin a known signature, so that a
        // whole screen is always claimed.
        if (size >= 2)
            file[0] = file[1] = '\x55';

        QBuffer named;
        named.setData(file);
        named.open(QIODevice::ReadOnly);
        QImageReader byName(&named, "scr");
        ASSERT_EQ(byName.read(), screen::ToQImage(file)) << "size " << size;

        QBuffer unnamed;
        unnamed.setData(file);
        unnamed.open(QIODevice::ReadOnly);
        const bool isScreen = QImageReader::imageFormat(&unnamed) == "scr";
        ASSERT_EQ(isScreen, size == 6912) << "size " << size;
        claimed += isScreen;
    }
    EXPECT_EQ(claimed, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(ORVANE_PLUGIN_DIR));
    return RUN_ALL_TESTS();
}
