#include "TImage.h"

#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    stretched_ = QImage();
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

const QImage& TImage::Stretched()
{
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = (QSizeF(size()) * ratio).toSize();
    if (stretched_.size() != deviceSize || stretched_.devicePixelRatio() != ratio) {
        // FastTransformation: whole pixels repeated or dropped, never blended.
        stretched_ = picture_.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        stretched_.setDevicePixelRatio(ratio);
    }
    return stretched_;
}

void TImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    // The painter is already clipped to the exposed region.
    QPainter painter(this);
    if (stretch_) {
        painter.drawImage(QPoint(0, 0), Stretched());
        return;
    }
    // No SmoothPixmapTransform: on a high-DPI screen each pixel becomes a
    // sharp square.
    painter.drawImage(PictureRect(size(), picture_.size(), center_, stretch_), picture_);
}
