// Takes files and folders dropped on a window: while a drag carries local
// files it is accepted anywhere on the window but over the controls that
// refuse drops themselves, and a drop hands on the first file's path.
#pragma once

#include "files.h"

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

class TFileDrop : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(files::NativeString path)>;

    // Accepts drops on `window` but over `refusing`; calls `dropped`.
    TFileDrop(QWidget* window, std::vector<QWidget*> refusing, Handler dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::vector<QWidget*> refusing_;
    Handler dropped_;
};
