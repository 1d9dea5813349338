#include "ViewerTestSupport.h"

#include "TApplication.h"
#include "Unit1.h"
#include "support/ClosedForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTest>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winioctl.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

// A path of the test's bytes as the file system takes it. On Windows the
// bytes are UTF-8, and the path opens whatever its length or name ("COM1.scr"
// is then a file like any other).
std::filesystem::path FileSystemPath(const QByteArray& bytes)
{
#if defined(_WIN32)
    // Temporary folders have absolute paths: no resolving, which would turn
    // "COM1.scr" into the device.
    std::filesystem::path path = QString::fromUtf8(bytes).toStdWString();
    return L"\\\\?\\" + path.make_preferred().native();
#else
    return bytes.toStdString();
#endif
}

}  // namespace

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
    std::filesystem::remove_all(FileSystemPath(EntryPath({}).chopped(1)), ignored);
}

QByteArray ScreenFolder::EntryPath(const QByteArray& name) const
{
#if defined(_WIN32)
    return Path().toUtf8() + '/' + name;
#else
    return QFile::encodeName(Path()) + '/' + name;
#endif
}

void ScreenFolder::WriteFile(const QByteArray& name, const QByteArray& bytes) const
{
    // Raw bytes for the name: QFile cannot make names that are not UTF-8.
    std::ofstream file(FileSystemPath(EntryPath(name)), std::ios::binary);
    if (!file.write(bytes.constData(), bytes.size()) || !file.flush())
        throw std::runtime_error("cannot write " + EntryPath(name).toStdString());
}

void ScreenFolder::MakeFolder(const QByteArray& name) const
{
    std::error_code error;
    if (!std::filesystem::create_directory(FileSystemPath(EntryPath(name)), error))
        throw std::runtime_error("cannot make folder " + name.toStdString());
}

void ScreenFolder::Resize(const QByteArray& name, std::uint64_t size) const
{
#if defined(_WIN32)
    const HANDLE file = CreateFileW(FileSystemPath(EntryPath(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + name.toStdString());
    // Sparse first: growing a file on Windows otherwise takes the space.
    DWORD ignored = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    const bool resized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    if (!resized)
        throw std::runtime_error("cannot resize " + name.toStdString());
#else
    std::filesystem::resize_file(FileSystemPath(EntryPath(name)), size);
#endif
}

#if !defined(_WIN32)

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
#endif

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
    // The window reads and saves the user's choices: these are the test's own.
    const QTemporaryDir configuration;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configuration.path());
    // Where programs read it without QSettings, as the folder of settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    // So are the thumbnailer entry and the thumbnails that a choice changes.
    const QTemporaryDir dataHome, cacheHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    TApplication application(argc, argv);
    application.setApplicationDisplayName(QStringLiteral("Orvane"));
    return QTest::qExec(&test, argc, argv);
}
