// The image view: shows one picture at its natural size, centred or at the
// top-left, or stretched over the whole view. Never smoothed, so enlarged
// screens show sharp square pixels. Outside the picture the parent's
// background shows through. The natural size can be zoomed by whole
// multiples; stretching takes precedence. A picture zoomed larger than the
// view is moved by dragging it or with the mouse wheel (Shift for across).
#pragma once

#include "NearestScale.h"
#include "files.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>

class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Center READ Center WRITE setCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE setStretch)
    Q_PROPERTY(int Zoom READ Zoom WRITE setZoom)

public:
    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    // `source` names the file the picture was made from, if any.
    void setPicture(QImage picture, files::NativeString source = {});
    // Draws `frame`, a picture of the same size, in the picture's place
    // until the next picture or frame (flashing cells show their other
    // phase this way); Picture() stays what copies and saves take. A null
    // frame draws the picture again.
    void setFrame(QImage frame);
    const files::NativeString& Source() const { return source_; }
    // Shows `text` in the picture's place until the next picture, or until
    // an empty text: the picture then on show is not the one asked for.
    void setNotice(QString text);
    const QString& Notice() const { return notice_; }
    // A short text in the view's top right corner, over the picture ("2 of
    // 5"); empty: none.
    void setCorner(QString text);
    const QString& Corner() const { return corner_; }

    bool Center() const { return center_; }
    void setCenter(bool center);
    bool Stretch() const { return stretch_; }
    void setStretch(bool stretch);

    // Each picture pixel shows as a Zoom x Zoom square at natural size;
    // kFit picks the largest whole multiple that fits the view.
    static constexpr int kFit = 0;
    int Zoom() const { return zoom_; }
    void setZoom(int zoom);
    // The multiple drawn now: Zoom, or what kFit comes to in this view.
    int ZoomShown() const;

    // Where a picture of `picture` size is drawn in a view of `view` size,
    // at `zoom` times its size unless stretched. Offsets truncate toward
    // zero, so a smaller view clips both sides alike.
    static QRect PictureRect(QSize view, QSize picture, bool center, bool stretch, int zoom = 1);
    // The largest whole multiple of `picture` that fits in `view`, at least 1.
    static int FitZoom(QSize view, QSize picture);
    // `pan` limited so that `placed`, a picture placed in `view`, moved by
    // it still covers the view in each direction it is larger, and stays
    // put in each direction it fits.
    static QPoint LimitedPan(QPoint pan, QRect placed, QSize view);

signals:
    void PictureChanged();
    void ZoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The picture scaled to the view in device pixels, kept while neither
    // changes: repaints and exposures then copy instead of scaling.
    const QImage& Stretched();
    void PaintPicture();
    void UpdateOpaque();
    const QImage& Shown() const { return frame_.isNull() ? picture_ : frame_; }
    // Where the picture is drawn, zoomed and moved, in the view's pixels.
    QRect PlacedRect(int zoom) const;
    // Whether the picture at its natural size is larger than the view.
    bool Movable() const;
    void MoveBy(QPoint step);
    void UpdateCursor();

    QImage picture_;
    QImage frame_;
    files::NativeString source_;
    QString notice_;
    QString corner_;
    QImage stretched_;  // reused while the view's size stays
    bool stretchedIsCurrent_ = false;
    NearestScale scale_;
    bool center_ = false;
    bool stretch_ = false;
    int zoom_ = 1;
    QPoint pan_;  // how far the user moved a picture larger than the view
    std::optional<QPoint> grabbedAt_;  // where a drag holds the picture, less pan_
};
