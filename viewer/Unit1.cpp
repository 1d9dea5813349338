#include "Unit1.h"

#include "TAnchors.h"
#include "TApplication.h"
#include "TFileDrop.h"
#include "ScreenPng.h"
#include "TPictureMenu.h"
#include "SavedChoices.h"
#include "TScreenFit.h"
#include "screen_qt.h"
#include "ui_Unit1.h"

#include <QAction>
#include <QItemSelectionModel>

#include <algorithm>

// A slot that hands whatever the handler throws to the application, so that
// no exception unwinds through Qt's signal delivery.
template <typename Handler>
auto TForm1::Guarded(Handler handler)
{
    return [this, handler] { TApplication::Instance()->Run([this, handler] { (this->*handler)(); }); };
}

TForm1::TForm1(QWidget* parent) : TForm1(screen::SavedChoices(), parent) {}

TForm1::TForm1(screen::Choices choices, QWidget* parent) : QWidget(parent)
{
    WinXP1 = new TWinXP(this);
    Ui::TForm1 layout;
    layout.setupUi(this);
    Image1 = layout.Image1;
    DirectoryEdit1 = layout.DirectoryEdit1;
    ListBox1 = layout.ListBox1;
    CheckBox1 = layout.CheckBox1;
    FitFolderFieldToItsFont();
    new TAnchors(this);
    move(203, 166);  // the designed position; Designer keeps only the size of a top-level window
    new TScreenFit(this);

    // Copies and saves are the converter's PNGs of the shown file.
    new TPictureMenu(Image1, [this](int scale) {
        const screen::Inner& shown = Shown();
        return screen::ToPng(BytesOf(shown), shown.ending, Choices(), scale, png::kDefaultLevel, shown.border);
    });
    choicesMenu_ = new TChoicesMenu(Image1, choices);
    ListBox1->setFormats(choices.formats);
    connect(choicesMenu_, &TChoicesMenu::ChoicesChanged, this,
            [this](screen::Choices before) { TApplication::Instance()->Run([this, before] { ChoicesChange(before); }); });
    readingNotice_.setSingleShot(true);
    readingNotice_.setInterval(kReadingNotice);
    connect(&readingNotice_, &QTimer::timeout, this,
            [this] { Image1->setNotice(tr("Reading %1\u2026").arg(readingName_)); });
    flashTimer_.setInterval(kFlashInterval);
    connect(&flashTimer_, &QTimer::timeout, this, Guarded(&TForm1::Flash));
    new TFileDrop(this, {DirectoryEdit1}, [this](const files::NativeString& path) {
        TApplication::Instance()->Run([this, &path] { Open(path); });
    });
    auto* refresh = new QAction(this);
    refresh->setShortcut(QKeySequence::Refresh);
    addAction(refresh);
    connect(refresh, &QAction::triggered, this, Guarded(&TForm1::Refresh));
    // Only while a file with more screens is shown: the list pages otherwise.
    const auto addStep = [this](Qt::Key key, int step) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, step] { TApplication::Instance()->Run([this, step] { StepScreen(step); }); });
        return action;
    };
    nextScreen_ = addStep(Qt::Key_PageDown, 1);
    previousScreen_ = addStep(Qt::Key_PageUp, -1);

    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(&TForm1::ListBox1Click));
    connect(CheckBox1, &QCheckBox::toggled, this, Guarded(&TForm1::CheckBox1Click));
    connect(DirectoryEdit1, &TJvDirectoryEdit::FolderChanged, this, Guarded(&TForm1::DirectoryEdit1Change));

    Guarded(&TForm1::FormCreate)();
}

// The folder field's designed height holds a line of a small font only. A
// larger font (the desktop's, or Windows' at some resolutions) gets the
// height it needs, and the list below starts as much lower.
void TForm1::FitFolderFieldToItsFont()
{
    const int grown = DirectoryEdit1->HeightForText() - DirectoryEdit1->height();
    if (grown <= 0)
        return;
    DirectoryEdit1->resize(DirectoryEdit1->width(), DirectoryEdit1->height() + grown);
    ListBox1->setGeometry(ListBox1->geometry().adjusted(0, grown, 0, 0));
}

// The controls outlive this part of the window: a field losing focus while
// the window closes must not call a handler on a window half taken down.
TForm1::~TForm1()
{
    DirectoryEdit1->disconnect(this);
    ListBox1->selectionModel()->disconnect(this);
    CheckBox1->disconnect(this);
}

// While the window is being made the folder is read alongside: read by the
// time the list is shown, it fills the list before the first paint, and a
// large one does not hold the window back.
void TForm1::FormCreate() { ListScreenFiles({}, std::chrono::milliseconds(0)); }

void TForm1::ListBox1Click()
{
    const int index = ListBox1->ItemIndex();
    if (index < 0)
        return;
    Show(files::Join(FolderPath(), ListBox1->ItemName(index)));
}

// Never read on the window's thread: a network share that stops answering
// would freeze the window for good.
void TForm1::StartReadingNotice(files::NativeView path)
{
    readingName_ = files::ToText(files::SplitPath(path).name);
    readingNotice_.start();
}

void TForm1::StopReadingNotice()
{
    if (reading_.Running() || opening_.Running())
        return;
    readingNotice_.stop();
    Image1->setNotice({});
}

void TForm1::Show(files::NativeString path)
{
    StartReadingNotice(path);
    reading_.Start(
        [path = std::move(path), read = fileRead_, formats = Choices().formats]() mutable {
            const std::string ending = screen::EndingOf(files::NativeView(files::SplitPath(path).name));
            const auto size = static_cast<qsizetype>(screen::ReadSize(ending));
            const QByteArray bytes = read ? read(path, size) : files::ReadPrefix(path, size);
            try {
                // A game file is searched here too: a zip or a packed
                // snapshot takes a moment.
                return ReadFile{path, screen::Screens(ending, screen::AsBytes(bytes), formats)};
            } catch (const screen::NoScreen& none) {
                throw screen::NoScreen(files::ToText(path).toStdString() + ": " + none.what());
            }
        },
        kReadWait);
}

void TForm1::ShowRead(std::exception_ptr failure, ReadFile file)
{
    // Shown or failed, the picture before is current again until replaced.
    StopReadingNotice();
    if (failure)
        std::rethrow_exception(failure);
    // Made before anything changes: a picture that fails leaves the one
    // before current.
    QImage picture = Bitmap(file.screens.at(0), false);
    screens_ = std::move(file.screens);
    ShowScreen(0, std::move(picture), std::move(file.path));
}

QByteArrayView TForm1::BytesOf(const screen::Inner& inner)
{
    return {reinterpret_cast<const char*>(inner.bytes.data()), static_cast<qsizetype>(inner.bytes.size())};
}

QImage TForm1::Bitmap(const screen::Inner& inner, bool flashPhase) const
{
    return ScreenToBitmap(BytesOf(inner), inner.ending, Choices(), flashPhase, inner.border);
}

void TForm1::ShowScreen(std::size_t index, QImage picture, files::NativeString source)
{
    screenIndex_ = index;
    Image1->setPicture(std::move(picture), std::move(source));
    const bool several = screens_.size() > 1;
    Image1->setCorner(several ? tr("%1 of %2").arg(index + 1).arg(screens_.size()) : QString());
    nextScreen_->setEnabled(several);
    previousScreen_->setEnabled(several);
    FindFlashCells();
}

void TForm1::StepScreen(int step)
{
    if (screens_.size() < 2)
        return;
    const auto last = static_cast<std::ptrdiff_t>(screens_.size()) - 1;
    const auto index = std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(screenIndex_) + step, 0, last);
    if (static_cast<std::size_t>(index) != screenIndex_)
        ShowScreen(static_cast<std::size_t>(index), Bitmap(screens_.at(static_cast<std::size_t>(index)), false),
                   Image1->Source());
}

void TForm1::ShowAgain()
{
    if (Image1->Picture().isNull())
        return;
    Image1->setPicture(Bitmap(Shown(), false), Image1->Source());
    FindFlashCells();
}

void TForm1::FindFlashCells()
{
    flashFrame_ = QImage();
    hasFlashCells_ =
        !Image1->Picture().isNull() && screen::Flashes(Shown(), Choices());
    StartOrStopFlashing();
}

// A picture that flashes flashes while the window is on show; hidden or
// minimised, it rests in its still phase and no timer runs.
void TForm1::StartOrStopFlashing()
{
    if (hasFlashCells_ && isVisible() && !isMinimized()) {
        if (!flashTimer_.isActive())
            flashTimer_.start();
        return;
    }
    flashTimer_.stop();
    if (flashPhase_)
        Image1->setFrame(QImage());
    flashPhase_ = false;
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    StartOrStopFlashing();
}

void TForm1::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    StartOrStopFlashing();
}

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        StartOrStopFlashing();
}

void TForm1::Flash()
{
    flashPhase_ = !flashPhase_;
    if (flashPhase_ && flashFrame_.isNull())
        flashFrame_ = Bitmap(Shown(), true);
    Image1->setFrame(flashPhase_ ? flashFrame_ : QImage());
}

void TForm1::CheckBox1Click() { Image1->setStretch(CheckBox1->isChecked()); }

void TForm1::DirectoryEdit1Change() { ListScreenFiles(); }

QImage TForm1::ScreenToBitmap(QByteArrayView Stream, std::string_view ending, const screen::Choices& choices,
                              bool flashPhase, int savedBorder)
{
    return screen::ToQImage(Stream, ending, choices, flashPhase, savedBorder);
}

void TForm1::SetChoices(screen::Choices choices)
{
    const screen::Choices before = Choices();
    choicesMenu_->SetChoices(choices);
    ChoicesChange(before);
}

void TForm1::ChoicesChange(screen::Choices before)
{
    const screen::Choices now = Choices();
    if (now.formats != before.formats) {
        ListBox1->setFormats(now.formats);
        Refresh();
    }
    ShowAgain();
}

void TForm1::ListScreenFiles() { ListScreenFiles({}, kListWait); }

void TForm1::ListScreenFiles(files::NativeString select, std::chrono::milliseconds wait)
{
    // A file of the folder listed before, still being read, is not wanted
    // any more.
    reading_.Cancel();
    StopReadingNotice();
    ListBox1->ReadFolder(FolderPath(), wait, std::move(select));
}

files::NativeString TForm1::FolderPath() const { return DirectoryEdit1->Folder(); }

void TForm1::Open(const files::NativeString& path)
{
    StartReadingNotice(path);
    opening_.Start(
        [path, kindOf = kindOf_] {
            return PathKind{path, kindOf ? kindOf(path) : files::KindOf(path)};
        },
        kReadWait);
}

void TForm1::OpenKind(std::exception_ptr failure, PathKind opened)
{
    StopReadingNotice();
    if (failure)
        std::rethrow_exception(failure);
    const files::NativeString& path = opened.path;
    const files::EntryKind kind = opened.kind;
    if (kind == files::EntryKind::Missing)
        throw files::EFOpenError(path);
    const files::FolderAndName parts = kind == files::EntryKind::Folder ? files::FolderAndName{path, {}}
                                                                         : files::SplitPath(path);
    DirectoryEdit1->SetFolder(parts.folder);
    ListScreenFiles(parts.name, kListWait);
    ListBox1->setFocus(Qt::OtherFocusReason);
    // Listed and selected already, or shown now: not a screen file's name,
    // or a folder still being read (the entry is selected when it arrives).
    if (parts.name.empty() || (!ListBox1->Reading() && ListBox1->RowOf(parts.name) >= 0))
        return;
    Show(path);
}

void TForm1::Refresh()
{
    const int selected = ListBox1->ItemIndex();
    ListScreenFiles(selected >= 0 ? ListBox1->ItemName(selected) : files::NativeString(), kListWait);
}
