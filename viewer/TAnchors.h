// Anchoring: when the window is resized, each control's anchored edges keep
// their designed distance to the same edges of the window's client area; a
// control not anchored at its right or bottom keeps its width or height.
// The edges come from the control's "Anchors" property in the window's .ui
// ("left,top,bottom"); a control without one is anchored left and top.
//
// The window cannot be made so small that a control would be cut off: a
// control that grows with the window keeps at least kMinGrowingSize.
//
// A few setGeometry calls per resize: a grid layout doing the same costs
// about a sixth of the window's start-up.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

class TAnchors : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinGrowingSize = 64;

    // Takes the window's current size and its controls' geometry as designed.
    explicit TAnchors(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        QWidget* widget;
        QRect designed;
        bool left, top, right, bottom;
    };

    void Place(QSize client) const;
    QSize MinimumClient() const;

    QSize designedClient_;
    std::vector<Control> controls_;
};
