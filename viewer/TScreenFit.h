// Keeps a window on its screen: when it is first shown where its designed
// place and size would reach past the screen's free area (a large scale
// factor, a small screen), it is moved and, if need be, shrunk into it.
// A window that fits is left exactly as designed.
#pragma once

#include <QObject>

class QWidget;

class TScreenFit : public QObject {
    Q_OBJECT
public:
    explicit TScreenFit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fit();

    QWidget* window_;
};
