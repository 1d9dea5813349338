#include "ViewerTestSupport.h"

#include "TApplication.h"
#include "screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <span>
#include <stdexcept>

ScreenFolder::ScreenFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    dir_.setAutoRemove(false);
}

// By bytes: QTemporaryDir cannot remove names that are not UTF-8.
ScreenFolder::~ScreenFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(Path()).toStdString(), ignored);
}

QByteArray ScreenFolder::EntryPath(const QByteArray& name) const { return QFile::encodeName(Path()) + '/' + name; }

void ScreenFolder::WriteFile(const QByteArray& name, const QByteArray& bytes) const
{
    // Raw bytes for the name: QFile cannot make names that are not UTF-8.
    FILE* file = std::fopen(EntryPath(name).constData(), "wb");
    if (!file || std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file) !=
                     static_cast<size_t>(bytes.size()))
        throw std::runtime_error("cannot write " + EntryPath(name).toStdString());
    std::fclose(file);
}

void ScreenFolder::MakeFolder(const QByteArray& name) const
{
    if (mkdir(EntryPath(name).constData(), 0755) != 0)
        throw std::runtime_error("cannot make folder " + name.toStdString());
}

void ScreenFolder::MakeFifo(const QByteArray& name) const
{
    if (mkfifo(EntryPath(name).constData(), 0644) != 0)
        throw std::runtime_error("cannot make FIFO " + name.toStdString());
}

void ScreenFolder::MakeLink(const QByteArray& name, const QByteArray& target) const
{
    if (symlink(target.constData(), EntryPath(name).constData()) != 0)
        throw std::runtime_error("cannot make link " + name.toStdString());
}

QByteArray RandomScreen(std::uint32_t seed)
{
    std::mt19937 random(seed);
    QByteArray file(static_cast<qsizetype>(screen::kFileSize), '\0');
    for (char& byte : file)
        byte = static_cast<char>(random() & 0xFF);
    return file;
}

QByteArray PaperScreen(std::uint8_t attribute)
{
    QByteArray file(static_cast<qsizetype>(screen::kFileSize), '\0');
    std::memset(file.data() + screen::kAttributeOffset, attribute, screen::kAttributeSize);
    return file;
}

QImage DecodedPicture(const QByteArray& file)
{
    QImage picture(screen::kWidth, screen::kHeight, QImage::Format_RGB32);
    std::vector<screen::Pixel> pixels(screen::kPixelCount);
    screen::Decode(std::as_bytes(std::span(file.constData(), static_cast<std::size_t>(file.size()))),
                   std::span<screen::Pixel, screen::kPixelCount>(pixels.data(), pixels.size()));
    for (int y = 0; y < screen::kHeight; ++y)
        for (int x = 0; x < screen::kWidth; ++x)
            picture.setPixel(x, y, 0xFF000000 | pixels[static_cast<std::size_t>(y * screen::kWidth + x)]);
    return picture;
}

QRgb PaperColour(std::uint8_t index) { return 0xFF000000 | screen::kPalette[index & 7]; }

MessageBoxWatcher::MessageBoxWatcher()
{
    connect(&timer_, &QTimer::timeout, this, &MessageBoxWatcher::Check);
    timer_.start(10);
}

void MessageBoxWatcher::Check()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    shown_.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        box->reject();
}

int RunViewerTest(QObject& test, int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    application.setApplicationDisplayName(QStringLiteral("Orvane"));
    return QTest::qExec(&test, argc, argv);
}
