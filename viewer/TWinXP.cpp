#include "TWinXP.h"

#include <QApplication>
#include <QStyle>

TWinXP::TWinXP(QObject* parent) : QObject(parent)
{
    if (QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        QApplication::setStyle(QStringLiteral("Fusion"));
}
