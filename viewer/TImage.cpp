#include "TImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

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
    UpdateCursor();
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
        UpdateCursor();
        update();
    }
}

void TImage::setZoom(int zoom)
{
    if (zoom_ != zoom) {
        zoom_ = zoom;
        UpdateCursor();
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

QPoint TImage::LimitedPan(QPoint pan, QRect placed, QSize view)
{
    const auto limit = [](int step, int at, int length, int viewLength) {
        if (length <= viewLength)
            return 0;
        // The picture's near edge stays at or before the view's, its far
        // edge at or after.
        return std::clamp(step, viewLength - length - at, -at);
    };
    return {limit(pan.x(), placed.x(), placed.width(), view.width()),
            limit(pan.y(), placed.y(), placed.height(), view.height())};
}

QRect TImage::PlacedRect(int zoom) const
{
    const QRect placed = PictureRect(size(), picture_.size(), center_, stretch_, zoom);
    return placed.translated(LimitedPan(pan_, placed, size()));
}

bool TImage::Movable() const
{
    if (stretch_ || picture_.isNull() || !notice_.isEmpty())
        return false;
    const QSize shown = picture_.size() * ZoomShown();
    return shown.width() > width() || shown.height() > height();
}

void TImage::MoveBy(QPoint step)
{
    const QRect placed = PictureRect(size(), picture_.size(), center_, stretch_, ZoomShown());
    pan_ = LimitedPan(LimitedPan(pan_, placed, size()) + step, placed, size());
    update();
}

void TImage::UpdateCursor()
{
    if (grabbedAt_)
        setCursor(Qt::ClosedHandCursor);
    else if (Movable())
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !Movable()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QRect placed = PictureRect(size(), picture_.size(), center_, stretch_, ZoomShown());
    grabbedAt_ = event->position().toPoint() - LimitedPan(pan_, placed, size());
    UpdateCursor();
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    if (!grabbedAt_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QRect placed = PictureRect(size(), picture_.size(), center_, stretch_, ZoomShown());
    pan_ = LimitedPan(event->position().toPoint() - *grabbedAt_, placed, size());
    update();
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (!grabbedAt_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    grabbedAt_.reset();
    UpdateCursor();
}

void TImage::wheelEvent(QWheelEvent* event)
{
    if (!Movable()) {
        QWidget::wheelEvent(event);
        return;
    }
    // A notch (120) moves a third of a screen's height; with Shift, or a
    // wheel that turns sideways, across.
    QPoint step = event->angleDelta() * 64 / 120;
    if (event->modifiers() & Qt::ShiftModifier)
        step = QPoint(step.y(), step.x());
    MoveBy(step);
}

void TImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateCursor();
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

void TImage::setCorner(QString text)
{
    if (corner_ != text) {
        corner_ = std::move(text);
        update();
    }
}

void TImage::paintEvent(QPaintEvent* event)
{
    PaintPicture();
    if (corner_.isEmpty() || !notice_.isEmpty() || picture_.isNull())
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const int margin = fontMetrics().height() / 3;
    QRect box = fontMetrics().boundingRect(corner_).adjusted(-margin, -margin / 2, margin, margin / 2);
    box.moveTopRight(QPoint(width() - 1 - margin, margin));
    painter.fillRect(box, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(box, Qt::AlignCenter, corner_);
}

void TImage::PaintPicture()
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
    const QRect logical = PlacedRect(zoom);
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
    const QPoint centred =
        center_ ? QPoint((device.width() - shown.width()) / 2, (device.height() - shown.height()) / 2) : QPoint(0, 0);
    const QPoint at = centred + LimitedPan(pan_ * whole / zoom, QRect(centred, shown), device);
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(QRect(at, shown), Shown());
}
