#include "ViewerTestSupport.h"

#include "TApplication.h"
#include "Unit1.h"
#include "support/ClosedForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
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

files::NativeString NativeName(const QByteArray& bytes)
{
#if defined(_WIN32)
    return files::FromText(QString::fromUtf8(bytes));
#else
    return bytes.toStdString();
#endif
}

QByteArray RandomScreen(std::uint32_t seed)
{
    std::mt19937 random(seed);
    QByteArray file(6912, '\0');
    for (char& byte : file)
        byte = static_cast<char>(random() & 0xFF);
    return file;
}

QByteArray PaperScreen(std::uint8_t attribute)
{
    QByteArray file(6144, '\0');
    file.append(768, static_cast<char>(attribute));
    return file;
}

QImage ExpectedPicture(const QByteArray& file)
{
    QImage picture(256, 192, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, 0xFF000000 | closed_form::Pixel(file, x, y));
    return picture;
}

QRgb PaperColour(std::uint8_t index) { return 0xFF000000 | closed_form::kPalette[index & 7]; }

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

QStringList ListedNames(const TForm1& form)
{
    QStringList names;
    for (int row = 0; row < form.ListBox1->Count(); ++row)
        names << form.ListBox1->ItemText(row);
    return names;
}

void EnterFolder(TForm1& form, const QString& folder)
{
    form.DirectoryEdit1->setFocus();
    form.DirectoryEdit1->selectAll();
    QTest::keyClicks(form.DirectoryEdit1, folder);
    QTest::keyClick(form.DirectoryEdit1, Qt::Key_Return);
    WaitUntilListed(form);
}

QImage Grab(QWidget* widget)
{
    QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1);
    return shown;
}

QImage Enlarged(const QImage& picture, int scale)
{
    QImage enlarged(picture.size() * scale, QImage::Format_RGB32);
    for (int y = 0; y < enlarged.height(); ++y)
        for (int x = 0; x < enlarged.width(); ++x)
            enlarged.setPixel(x, y, picture.pixel(x / scale, y / scale));
    return enlarged;
}

void WaitUntilListed(const TForm1& form)
{
    if (!QTest::qWaitFor([&form] { return !form.ListBox1->Reading(); }, 10000))
        QTest::qFail("the folder was not read within 10 s", __FILE__, __LINE__);
}

int RunViewerTest(QObject& test, int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    application.setApplicationDisplayName(QStringLiteral("Orvane"));
    return QTest::qExec(&test, argc, argv);
}
