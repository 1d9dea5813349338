#include "TAnchors.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

TAnchors::TAnchors(QWidget* window) : QObject(window), designedClient_(window->size())
{
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant anchors = child->property("Anchors");
        const QStringList edges = anchors.isValid() ? anchors.toString().split(',', Qt::SkipEmptyParts)
                                                    : QStringList{"left", "top"};
        controls_.push_back({child, child->geometry(), edges.contains("left"), edges.contains("top"),
                             edges.contains("right"), edges.contains("bottom")});
    }
    window->setMinimumSize(MinimumClient());
    window->installEventFilter(this);
}

QSize TAnchors::MinimumClient() const
{
    // Along one axis: the window length that keeps a control whole.
    const auto needed = [](int designedWindow, int start, int length, bool first, bool second) {
        if (first && second)
            return designedWindow - length + std::min(length, kMinGrowingSize);
        if (second)
            return designedWindow - start;  // moves with the far edge: its start stays >= 0
        return start + length;
    };
    QSize minimum(0, 0);
    for (const Control& control : controls_) {
        const QRect& r = control.designed;
        minimum = minimum.expandedTo(
            {needed(designedClient_.width(), r.x(), r.width(), control.left, control.right),
             needed(designedClient_.height(), r.y(), r.height(), control.top, control.bottom)});
    }
    return minimum;
}

bool TAnchors::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        Place(static_cast<QResizeEvent*>(event)->size());
    return false;
}

void TAnchors::Place(QSize client) const
{
    const int dx = client.width() - designedClient_.width();
    const int dy = client.height() - designedClient_.height();
    for (const Control& control : controls_) {
        QRect r = control.designed;
        if (control.right && control.left)
            r.setWidth(r.width() + dx);
        else if (control.right)
            r.translate(dx, 0);
        if (control.bottom && control.top)
            r.setHeight(r.height() + dy);
        else if (control.bottom)
            r.translate(0, dy);
        control.widget->setGeometry(r);
    }
}
