#include "TScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

TScreenFit::TScreenFit(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

bool TScreenFit::eventFilter(QObject*, QEvent* event)
{
    // By the first Show the platform window exists and knows its frame.
    if (event->type() == QEvent::Show) {
        window_->removeEventFilter(this);
        Fit();
    }
    return false;
}

void TScreenFit::Fit()
{
    const QScreen* screen = window_->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (available.contains(window_->frameGeometry()))
        return;
    const QSize frame = window_->frameGeometry().size() - window_->size();
    window_->resize(window_->size().boundedTo(available.size() - frame).expandedTo(window_->minimumSize()));
    QRect placed = window_->frameGeometry();
    placed.moveRight(std::min(placed.right(), available.right()));
    placed.moveBottom(std::min(placed.bottom(), available.bottom()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    window_->move(placed.topLeft());
}
