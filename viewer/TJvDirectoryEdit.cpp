#include "TJvDirectoryEdit.h"

#include "TWorkerCall.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

QUrl ChooseWithDesktopDialog(QWidget* parent, const QString& startFolder)
{
    return QFileDialog::getExistingDirectoryUrl(parent, QString(), QUrl::fromLocalFile(startFolder),
                                                QFileDialog::ShowDirsOnly, {QStringLiteral("file")});
}

}  // namespace

TJvDirectoryEdit::TJvDirectoryEdit(QWidget* parent) : QLineEdit(parent), chooser_(ChooseWithDesktopDialog)
{
    // The style's open-folder icon follows the desktop's icon theme.
    // Made whole before it is added: each change to an added action is
    // sent to the field again.
    auto* browse = new QAction(style()->standardIcon(QStyle::SP_DirOpenIcon), tr("Browse"), this);
    browse->setToolTip(tr("Browse for a folder (Alt+Down)"));
    addAction(browse, QLineEdit::TrailingPosition);
    connect(browse, &QAction::triggered, this, &TJvDirectoryEdit::Browse);

    connect(this, &QLineEdit::textChanged, this, [this] { textIsFolder_ = false; });
    // Enter settles on the folder and moves on, as Tab does, so that the
    // keys walk the folder's list at once.
    connect(this, &QLineEdit::returnPressed, this, [this] {
        setModified(false);
        emit FolderChanged();
        focusNextChild();
    });
    // Also emitted after returnPressed, by which time the field is unmodified.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (isModified()) {
            setModified(false);
            emit FolderChanged();
        }
    });
}

files::NativeString TJvDirectoryEdit::Folder() const
{
    return textIsFolder_ ? folder_ : files::FromText(TypedPath());
}

QString TJvDirectoryEdit::TypedPath() const
{
    const QString typed = text();
    if (typed.size() >= 2 && typed.startsWith(u'"') && typed.endsWith(u'"'))
        return typed.mid(1, typed.size() - 2);
    return typed;
}

void TJvDirectoryEdit::SetFolder(files::NativeString folder)
{
    setText(files::ToText(folder));
    folder_ = std::move(folder);
    textIsFolder_ = true;
}

QString TJvDirectoryEdit::BrowseStartFolder()
{
    const QString folder = TypedPath();
    if (folder.isEmpty())
        return lastChosen_.isEmpty() ? QDir::rootPath() : lastChosen_;
    bool isFolder = false;
    // Gone with this function, so a late answer is dropped.
    TWorkerCall<bool> check(this, [&isFolder](std::exception_ptr failure, bool answer) {
        isFolder = !failure && answer;
    });
    check.Start([path = files::FromText(folder), kindOf = kindOf_] { return kindOf(path) == files::EntryKind::Folder; },
                kStartFolderWait);
    return isFolder ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : QDir::rootPath();
}

int TJvDirectoryEdit::HeightForText() const
{
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    const QRect textArea = style()->subElementRect(QStyle::SE_LineEditContents, &frame, this)
                               .marginsRemoved(textMargins());
    return std::max(height(), height() - textArea.height() + fontMetrics().height());
}

void TJvDirectoryEdit::Browse()
{
    const QUrl chosen = chooser_(window(), BrowseStartFolder());
    setFocus(Qt::OtherFocusReason);
    if (chosen.isEmpty())
        return;
    SetFolder(files::PathFromUrl(chosen));
    lastChosen_ = text();
    emit FolderChanged();
}

void TJvDirectoryEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        Browse();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Nothing dropped on the field is taken, text or files.
void TJvDirectoryEdit::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void TJvDirectoryEdit::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }
void TJvDirectoryEdit::dropEvent(QDropEvent* event) { event->ignore(); }
