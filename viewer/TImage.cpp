#include "TImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setPicture(QImage picture, files::NativeString source)
{
    picture_ = std::move(picture);
    frame_ = QImage();
    source_ = std::move(source);
    stretchedIsCurrent_ = false;
    UpdateOpaque();
    update();
    emit PictureChanged();
}

void TImage::setNotice(QString text)
{
    if (notice_ != text) {
        notice_ = std::move(text);
        UpdateOpaque();
        update();
    }
}

void TImage::setFrame(QImage frame)
{
    frame_ = std::move(frame);
    stretchedIsCurrent_ = false;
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
        UpdateOpaque();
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
        stretched_ = QImage(deviceSize, QImage::Format_RGB32);
        stretched_.setDevicePixelRatio(ratio);
        stretchedIsCurrent_ = false;
    }
    if (!stretchedIsCurrent_) {
        // Whole pixels repeated or dropped, never blended.
        scale_.Into(Shown(), stretched_);
        stretchedIsCurrent_ = true;
    }
    return stretched_;
}

void TImage::UpdateOpaque()
{
    // A stretched picture covers the view: nothing need be drawn under it.
    setAttribute(Qt::WA_OpaquePaintEvent, stretch_ && !picture_.isNull() && notice_.isEmpty());
}

void TImage::paintEvent(QPaintEvent*)
{
    if (!notice_.isEmpty()) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, notice_);
        return;
    }
    if (picture_.isNull())
        return;
    // The painter is already clipped to the exposed region.
    QPainter painter(this);
    if (stretch_) {
        painter.drawImage(QPoint(0, 0), Stretched());
        return;
    }
    // No SmoothPixmapTransform: each pixel becomes a sharp square.
    const int zoom = ZoomShown();
    const QRect logical = PictureRect(size(), picture_.size(), center_, stretch_, zoom);
    const qreal ratio = devicePixelRatioF();
    const qreal devicePerPixel = zoom * ratio;
    if (devicePerPixel == std::round(devicePerPixel)) {
        painter.drawImage(logical, Shown());
        return;
    }
    // At a fractional scale factor, the nearest whole number of device
    // pixels per screen pixel, centred as at any other scale.
    const int whole = std::max(1, qRound(devicePerPixel));
    const QSize device = (QSizeF(size()) * ratio).toSize();
    const QSize shown = picture_.size() * whole;
    const QPoint at = center_ ? QPoint((device.width() - shown.width()) / 2, (device.height() - shown.height()) / 2)
                              : QPoint(0, 0);
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(QRect(at, shown), Shown());
}
