// The folder field: a line edit holding a folder path, with a browse button
// inside its right end (and Alt+Down) that opens the desktop's folder chooser.
#pragma once

#include "files.h"

#include <QLineEdit>
#include <QUrl>

#include <chrono>
#include <functional>

class TJvDirectoryEdit : public QLineEdit {
    Q_OBJECT
public:
    // Asks the user for a folder, starting at `startFolder`; returns the
    // chosen folder's URL, or an empty one when the user cancels. A URL
    // carries a name that is not UTF-8 unchanged.
    using FolderChooser = std::function<QUrl(QWidget* parent, const QString& startFolder)>;

    explicit TJvDirectoryEdit(QWidget* parent = nullptr);

    // Replaces the desktop's folder chooser (tests stand in for the dialog).
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
    // Replaces files::KindOf, which tells whether the field names a folder
    // (tests stand in for a share that stops answering).
    using KindOf = std::function<files::EntryKind(files::NativeView path)>;
    void setKindOf(KindOf kindOf) { kindOf_ = std::move(kindOf); }

    // How long the chooser waits to be told whether the field names a
    // folder; a share that has not answered by then is not waited for.
    static constexpr std::chrono::milliseconds kStartFolderWait{500};

    // The folder named in the field, as the file system takes it: a folder
    // put there by SetFolder keeps its own name exactly until the text
    // changes; otherwise the text is the path, without the double quotes
    // round it that a path copied from a file manager may bring (what is
    // between them stays as typed: variables are not expanded).
    files::NativeString Folder() const;
    // Shows `folder` in the field and keeps it as it is.
    void SetFolder(files::NativeString folder);

    // The chooser starts at the field's folder when it exists (asked on a
    // worker thread, for at most kStartFolderWait); with an empty field at
    // the folder chosen last, else at the root.
    QString BrowseStartFolder();

    // The height at which the field shows a line of its font whole: its
    // own height where that is enough.
    int HeightForText() const;

    // Opens the chooser. OK puts the chosen folder's absolute path in the
    // field; Cancel leaves it. Either way the focus comes back here.
    void Browse();

private:
    QString TypedPath() const;

signals:
    // The user settled on a folder: Enter, leaving an edited field, or OK in
    // the chooser.
    void FolderChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    FolderChooser chooser_;
    KindOf kindOf_ = files::KindOf;
    QString lastChosen_;
    files::NativeString folder_;
    bool textIsFolder_ = false;  // the text shows folder_ and was not changed since
};
