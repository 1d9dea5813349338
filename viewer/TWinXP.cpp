#include "TWinXP.h"

#include "TApplication.h"

#include <QStyle>

TWinXP::TWinXP(QObject* parent) : QObject(parent)
{
    if (!TApplication::StyleRequested() &&
        QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        QApplication::setStyle(QStringLiteral("Fusion"));
}
