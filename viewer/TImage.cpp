#include "TImage.h"

#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    update();
}

void TImage::setCenter(bool center)
{
    if (center_ != center) {
        center_ = center;
        update();
    }
}

void TImage::setStretch(bool stretch)
{
    if (stretch_ != stretch) {
        stretch_ = stretch;
        update();
    }
}

QRect TImage::PictureRect(QSize view, QSize picture, bool center, bool stretch)
{
    if (stretch)
        return {QPoint(0, 0), view};
    if (center)
        return {QPoint((view.width() - picture.width()) / 2, (view.height() - picture.height()) / 2), picture};
    return {QPoint(0, 0), picture};
}

void TImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // No SmoothPixmapTransform: scaling repeats or drops whole pixels. The
    // painter is already clipped to the exposed region.
    painter.drawImage(PictureRect(size(), picture_.size(), center_, stretch_), picture_);
}
