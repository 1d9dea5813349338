// The main window: the folder field, the list of its screen files, the
// "Stretch" switch and the image view. Its layout comes from Unit1.ui.
#pragma once

#include "ui_Unit1.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QWidget>

class TWinXP;

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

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
    // The folder field's path as the file system takes it.
    QByteArray ExpandedFolderPath() const;

private:
    template <typename Handler>
    auto Guarded(Handler handler);
};
