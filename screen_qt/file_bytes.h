// The bytes of a file as the Qt adapter takes them: a view in Qt 6; in
// Qt 5, which has no QByteArrayView, the implicitly shared array itself.
#pragma once

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QByteArrayView>
namespace screen {
using FileBytes = QByteArrayView;
}
#else
#include <QByteArray>
namespace screen {
using FileBytes = QByteArray;
}
#endif
