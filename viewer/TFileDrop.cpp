#include "TFileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// The first local file a drag carries, if any.
std::optional<QUrl> FirstLocalFile(const QMimeData* data)
{
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    const auto local = std::find_if(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
    return local == urls.cend() ? std::nullopt : std::optional<QUrl>(*local);
}

}  // namespace

TFileDrop::TFileDrop(QWidget* window, std::vector<QWidget*> refusing, Handler dropped)
    : QObject(window), window_(window), refusing_(std::move(refusing)), dropped_(std::move(dropped))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool TFileDrop::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QPoint at = drop->position().toPoint();
    const std::optional<QUrl> file = FirstLocalFile(drop->mimeData());
    const bool overRefusing = std::any_of(refusing_.begin(), refusing_.end(), [&](const QWidget* control) {
        return control->isVisible() && control->geometry().contains(control->parentWidget()->mapFrom(window_, at));
    });
    if (!file || overRefusing) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
        dropped_(files::PathFromUrl(*file));
    return true;
}
