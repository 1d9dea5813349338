#include "TPictureMenu.h"

#include "TApplication.h"
#include "TImage.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <stdexcept>

namespace {

QString ScaleFilter(int scale, QSize picture)
{
    return QObject::tr("PNG image, %1\u00d7 (%2 \u00d7 %3 pixels) (*.png)")
        .arg(scale)
        .arg(picture.width() * scale)
        .arg(picture.height() * scale);
}

std::optional<TPictureMenu::SaveTarget> ChooseWithDesktopDialog(QWidget* parent, const QString& suggestedPath,
                                                                QSize picture)
{
    QStringList filters;
    for (int scale = 1; scale <= TPictureMenu::kMaxSaveScale; ++scale)
        filters << ScaleFilter(scale, picture);
    QFileDialog dialog(parent, QObject::tr("Save picture as"), suggestedPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return TPictureMenu::SaveTarget{dialog.selectedFiles().constFirst(),
                                    static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

// The picture's file name with its screen file ending (any case) made ".png".
QString SuggestedPath(const files::NativeString& source)
{
    if (source.empty())
        return QStringLiteral("screen.png");
    QString path = files::ToText(source);
    if (files::IsScreenFileName(source, screen::Formats::All))
        path.chop(4);
    return path + QStringLiteral(".png");
}

QByteArrayView View(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

QAction* AddAction(QWidget* widget, const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, widget);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    widget->addAction(action);
    return action;
}

QAction* AddSeparator(QWidget* widget)
{
    auto* separator = new QAction(widget);
    separator->setSeparator(true);
    widget->addAction(separator);
    return separator;
}

}  // namespace

TPictureMenu::TPictureMenu(TImage* image, PngWriter png)
    : QObject(image),
      image_(image),
      chooser_([image](QWidget* parent, const QString& suggestedPath) {
          return ChooseWithDesktopDialog(parent, suggestedPath, image->Picture().size());
      }),
      png_(std::move(png))
{
    image->setContextMenuPolicy(Qt::ActionsContextMenu);
    copy_ = AddAction(image, tr("Copy picture"), QKeySequence::Copy);
    save_ = AddAction(image, tr("Save picture as\u2026"), QKeySequence::Save);
    AddSeparator(image);
    QAction* zoomIn = AddAction(image, tr("Zoom in"), QKeySequence::ZoomIn);
    QAction* zoomOut = AddAction(image, tr("Zoom out"), QKeySequence::ZoomOut);
    QAction* actualSize = AddAction(image, tr("Actual size"), QKeySequence(Qt::CTRL | Qt::Key_0));
    fit_ = AddAction(image, tr("Fit"), QKeySequence());
    fit_->setCheckable(true);

    // Failures go to the application, as from the window's own handlers.
    const auto guarded = [this](void (TPictureMenu::*handler)()) {
        return [this, handler] { TApplication::Instance()->Run([this, handler] { (this->*handler)(); }); };
    };
    connect(copy_, &QAction::triggered, this, guarded(&TPictureMenu::CopyPicture));
    connect(save_, &QAction::triggered, this, guarded(&TPictureMenu::SavePicture));
    connect(zoomIn, &QAction::triggered, this, &TPictureMenu::ZoomIn);
    connect(zoomOut, &QAction::triggered, this, &TPictureMenu::ZoomOut);
    connect(actualSize, &QAction::triggered, image, [image] { image->setZoom(1); });
    connect(fit_, &QAction::triggered, image, [image] { image->setZoom(TImage::kFit); });
    connect(image, &TImage::PictureChanged, this, &TPictureMenu::UpdateActions);
    connect(image, &TImage::ZoomChanged, this, &TPictureMenu::UpdateActions);
    UpdateActions();
}

void TPictureMenu::UpdateActions()
{
    const bool shown = !image_->Picture().isNull();
    copy_->setEnabled(shown);
    save_->setEnabled(shown);
    fit_->setChecked(image_->Zoom() == TImage::kFit);
}

void TPictureMenu::CopyPicture()
{
    const QImage& picture = image_->Picture();
    if (picture.isNull())
        return;
    const std::vector<std::uint8_t> png = png_(1);
    auto* data = new QMimeData;
    data->setImageData(picture);
    data->setData(QStringLiteral("image/png"), View(png).toByteArray());
    QGuiApplication::clipboard()->setMimeData(data);
}

void TPictureMenu::SavePicture()
{
    if (image_->Picture().isNull())
        return;
    const std::optional<SaveTarget> target = chooser_(image_->window(), SuggestedPath(image_->Source()));
    if (!target)
        return;
    saves_.remove_if([](const TWorkerCall<bool>& save) { return !save.Running(); });
    TWorkerCall<bool>& save = saves_.emplace_back(this, [](std::exception_ptr failure, bool) {
        if (failure)
            std::rethrow_exception(failure);
    });
    save.Start(
        [saver = saver_, png = png_(std::clamp(target->scale, 1, kMaxSaveScale)), path = target->path] {
            saver(View(png), path);
            return true;
        },
        kSaveWait);
}

void TPictureMenu::ZoomIn() { image_->setZoom(std::min(image_->ZoomShown() + 1, kMaxZoom)); }

void TPictureMenu::ZoomOut() { image_->setZoom(std::max(image_->ZoomShown() - 1, 1)); }

// The PNG is made in memory, then written whole by the file layer, which
// replaces only a regular file and leaves nothing behind when it fails.
void TPictureMenu::WritePng(QByteArrayView png, const QString& path)
{
    try {
        files::WriteWhole(files::FromText(path), png, true);
    } catch (const files::EFCreateError& error) {
        throw std::runtime_error(
            QStringLiteral("Cannot save picture %1: %2").arg(path, QString::fromStdString(error.reason())).toStdString());
    }
}
