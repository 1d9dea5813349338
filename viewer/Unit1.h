// The main window: the folder field, the list of its screen files, the
// "Stretch" switch and the image view. Its layout comes from Unit1.ui.
#pragma once

#include "TImage.h"
#include "TJvDirectoryEdit.h"
#include "TListBox.h"
#include "TWinXP.h"
#include "files.h"

#include <QByteArrayView>
#include <QCheckBox>
#include <QImage>
#include <QWidget>

#include <chrono>

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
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

    // The screen file's bytes as a 256 x 192 picture.
    static QImage ScreenToBitmap(QByteArrayView Stream);
    // Fills the list with the screen files of the folder field's folder.
    void ListScreenFiles();
    // The folder field's folder as the file system takes it.
    files::NativeString FolderPath() const;

    // Opens what the user pointed at (command line, drop): a folder as if
    // chosen in the field; a file by listing its folder and selecting its
    // entry, or, when the list has none (its name does not end in ".scr"),
    // showing it with no entry selected. Throws when it cannot be opened.
    void Open(const files::NativeString& path);
    // Reads the folder again, keeping the selected entry if it is still there.
    void Refresh();

private:
    // A short wait for a folder's reading, well inside a frame or two: it
    // fills the list at once for ordinary folders; larger ones fill it when read.
    static constexpr std::chrono::milliseconds kListWait{30};

    template <typename Handler>
    auto Guarded(Handler handler);
    // Reads the file at `path` and shows it.
    void Show(files::NativeString path);
    // Reads the folder, waiting up to `wait` for it; selects `select` once read.
    void ListScreenFiles(files::NativeString select, std::chrono::milliseconds wait);
};
