// The main window: the folder field, the list of its screen files, the
// "Stretch" switch and the image view. Its layout comes from Unit1.ui.
#pragma once

#include "TChoicesMenu.h"
#include "TImage.h"
#include "TJvDirectoryEdit.h"
#include "TListBox.h"
#include "TWinXP.h"
#include "TWorkerCall.h"
#include "files.h"
#include "games.h"

#include <QByteArrayView>
#include <QCheckBox>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // With the choices saved last, or those given for this run.
    explicit TForm1(QWidget* parent = nullptr);
    explicit TForm1(screen::Choices choices, QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, named as in Unit1.ui; the window owns them.
    TImage* Image1 = nullptr;
    TJvDirectoryEdit* DirectoryEdit1 = nullptr;
    TListBox* ListBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TWinXP* WinXP1 = nullptr;

    // Event handlers. They throw on failure; the application shows it.
    void FormCreate();
    void ListBox1Click();
    void CheckBox1Click();
    void DirectoryEdit1Change();
    // A choice of colours or formats changed: the list and the picture follow.
    void ChoicesChange(screen::Choices before);

    // The screen file's bytes as a picture: a file named with `ending`, read
    // and shown as `choices` say, flashing cells in the phase given;
    // `savedBorder` the border colour a game file saved with the screen.
    static QImage ScreenToBitmap(QByteArrayView Stream, std::string_view ending, const screen::Choices& choices,
                                 bool flashPhase = false, int savedBorder = -1);
    // A game file with more than one screen: Page Down and Page Up step
    // through them, and the view's corner says which is on show.
    int ScreenCount() const { return static_cast<int>(screens_.size()); }
    int ScreenShown() const { return static_cast<int>(screenIndex_); }
    void StepScreen(int step);
    // Fills the list with the screen files of the folder field's folder.
    void ListScreenFiles();
    // The folder field's folder as the file system takes it.
    files::NativeString FolderPath() const;

    // Opens what the user pointed at (command line, drop): a folder as if
    // chosen in the field; a file by listing its folder and selecting its
    // entry, or, when the list has none (its name does not end in ".scr"),
    // showing it with no entry selected. What the path names is asked on a
    // worker; told within a moment, as by a local disk, it is opened before
    // this returns, and throws when it cannot be; told later, it is opened
    // then, a failure going to the application's handler.
    void Open(const files::NativeString& path);
    // Reads the folder again, keeping the selected entry if it is still there.
    void Refresh();

    // Reads a file's first bytes as files::ReadPrefix does.
    using FileRead = std::function<QByteArray(files::NativeView path, qsizetype maxBytes)>;
    // Replaces the reading of files (tests slow it down).
    void setFileRead(FileRead read) { fileRead_ = std::move(read); }
    // Tells what a path names as files::KindOf does.
    using KindOf = std::function<files::EntryKind(files::NativeView path)>;
    // Replaces the asking of what an opened path names (tests slow it down).
    void setKindOf(KindOf kindOf) { kindOf_ = std::move(kindOf); }
    // Files are read on a worker thread. Once one has taken this long, the
    // view says so instead of showing the picture before.
    static constexpr std::chrono::milliseconds kReadingNotice{100};

    // The colours and formats in use, and the menu that changes them.
    screen::Choices Choices() const { return choicesMenu_->Choices(); }
    // Takes `choices` for this run, as if chosen in the menu but unsaved.
    void SetChoices(screen::Choices choices);
    // FLASH cells swap ink and paper every 16 frames of 50 Hz, while a
    // picture with such cells is shown in the Spectrum colours and the
    // window is on show.
    static constexpr std::chrono::milliseconds kFlashInterval{screen::kFlashMilliseconds};
    bool Flashing() const { return flashTimer_.isActive(); }

private:
    void FitFolderFieldToItsFont();

    // A short wait for a folder's reading, well inside a frame or two: it
    // fills the list at once for ordinary folders; larger ones fill it when read.
    static constexpr std::chrono::milliseconds kListWait{30};
    // Likewise for a file, up to when the notice is due: one on a local
    // disk shows at once, as if read here, even on a busy machine; one that
    // takes longer is announced as soon as the handler returns.
    static constexpr std::chrono::milliseconds kReadWait = kReadingNotice;

    template <typename Handler>
    auto Guarded(Handler handler);
    // Reads the file at `path` on a worker and shows it, superseding a file
    // still being read.
    void Show(files::NativeString path);
    struct ReadFile {
        files::NativeString path;
        std::vector<screen::Inner> screens;  // the file itself, or a game file's screens
    };
    // A file's reading is over: shows it, or throws what the reading threw.
    void ShowRead(std::exception_ptr failure, ReadFile file);
    struct PathKind {
        files::NativeString path;
        files::EntryKind kind = files::EntryKind::Missing;
    };
    // Opens a path once told what it names.
    void OpenKind(std::exception_ptr failure, PathKind opened);
    // Until every path asked for is read or told, the view says so after a
    // moment.
    void StartReadingNotice(files::NativeView path);
    void StopReadingNotice();
    // Shows the file read last again, as the choices now say.
    void ShowAgain();
    // Shows screen `index` of the file read last, as `picture`.
    void ShowScreen(std::size_t index, QImage picture, files::NativeString source);
    const screen::Inner& Shown() const { return screens_.at(screenIndex_); }
    static QByteArrayView BytesOf(const screen::Inner& inner);
    QImage Bitmap(const screen::Inner& inner, bool flashPhase) const;
    void FindFlashCells();
    void StartOrStopFlashing();
    void Flash();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Reads the folder, waiting up to `wait` for it; selects `select` once read.
    void ListScreenFiles(files::NativeString select, std::chrono::milliseconds wait);

    TChoicesMenu* choicesMenu_ = nullptr;
    // The file shown last: itself, or its screens, and which is on show.
    std::vector<screen::Inner> screens_;
    std::size_t screenIndex_ = 0;
    QAction* nextScreen_ = nullptr;
    QAction* previousScreen_ = nullptr;
    QTimer flashTimer_;
    QImage flashFrame_;  // the picture in the other phase, made once
    bool hasFlashCells_ = false;
    bool flashPhase_ = false;
    FileRead fileRead_;  // empty: files::ReadPrefix
    QTimer readingNotice_;
    QString readingName_;
    KindOf kindOf_;  // empty: files::KindOf
    TWorkerCall<ReadFile> reading_{
        this, [this](std::exception_ptr failure, ReadFile file) { ShowRead(failure, std::move(file)); }};
    TWorkerCall<PathKind> opening_{
        this, [this](std::exception_ptr failure, PathKind opened) { OpenKind(failure, std::move(opened)); }};
};
