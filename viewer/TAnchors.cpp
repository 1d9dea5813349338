#include "TAnchors.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

TAnchors::TAnchors(QWidget* window) : QObject(window), designedClient_(window->size())
{
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant anchors = child->property("Anchors");
        const QStringList edges = anchors.isValid() ? anchors.toString().split(',', Qt::SkipEmptyParts)
                                                    : QStringList{"left", "top"};
        controls_.push_back({child, child->geometry(), edges.contains("left"), edges.contains("top"),
                             edges.contains("right"), edges.contains("bottom")});
    }
    window->installEventFilter(this);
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
