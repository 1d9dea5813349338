// The image view: shows one picture at its natural size, centred or at the
// top-left, or stretched over the whole view. Never smoothed, so enlarged
// screens show sharp square pixels. Outside the picture the parent's
// background shows through.
#pragma once

#include <QImage>
#include <QWidget>

class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Center READ Center WRITE setCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE setStretch)

public:
    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    void setPicture(QImage picture);

    bool Center() const { return center_; }
    void setCenter(bool center);
    bool Stretch() const { return stretch_; }
    void setStretch(bool stretch);

    // Where a picture of `picture` size is drawn in a view of `view` size.
    // Offsets truncate toward zero, so a smaller view clips both sides alike.
    static QRect PictureRect(QSize view, QSize picture, bool center, bool stretch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture scaled to the view in device pixels, kept while neither
    // changes: repaints and exposures then copy instead of scaling.
    const QImage& Stretched();

    QImage picture_;
    QImage stretched_;
    bool center_ = false;
    bool stretch_ = false;
};
