// Gives the program the desktop's themed look: Qt's platform style, or
// Fusion where the platform offers only the plain unthemed one and the user
// asked for no style of their own.
#pragma once

#include <QObject>

class TWinXP : public QObject {
    Q_OBJECT
public:
    explicit TWinXP(QObject* parent = nullptr);
};
