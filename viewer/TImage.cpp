#include "TImage.h"

#include <QPainter>

#include <algorithm>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setPicture(QImage picture, files::NativeString source)
{
    picture_ = std::move(picture);
    source_ = std::move(source);
    stretched_ = QImage();
    update();
    emit PictureChanged();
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

void TImage::setZoom(int zoom)
{
    if (zoom_ != zoom) {
        zoom_ = zoom;
        update();
        emit ZoomChanged();
    }
}

int TImage::ZoomShown() const { return zoom_ == kFit ? FitZoom(size(), picture_.size()) : zoom_; }

int TImage::FitZoom(QSize view, QSize picture)
{
    if (picture.isEmpty())
        return 1;
    return std::max(1, std::min(view.width() / picture.width(), view.height() / picture.height()));
}

QRect TImage::PictureRect(QSize view, QSize picture, bool center, bool stretch, int zoom)
{
    if (stretch)
        return {QPoint(0, 0), view};
    picture *= zoom;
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
    painter.drawImage(PictureRect(size(), picture_.size(), center_, stretch_, ZoomShown()), picture_);
}
