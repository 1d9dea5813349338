// The closed form's picture of a sample of tests/read/ read as `kind`
// (SampleReadAs): a game file's is its first screen's, which the samples'
// own writer keeps beside it (<file>.screens: every screen it holds, in
// order).
#pragma once

#include "formats.h"
#include "support/ClosedFormImage.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <string>

inline bool IsGameKind(const std::string& kind)
{
    for (const screen::Kind& each : screen::Kinds())
        if (each.name == kind)
            return each.container != nullptr;
    return false;
}

inline QByteArray SampleBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The screens a game sample holds, 6912 bytes each.
inline QByteArray SampleScreens(const QString& path) { return SampleBytes(path + QStringLiteral(".screens")); }

inline QImage SampleClosedFormImage(const std::string& kind, const QString& path, bool spectrum)
{
    if (IsGameKind(kind))
        return ClosedFormImage("screen", SampleScreens(path).left(6912), spectrum);
    return ClosedFormImage(kind, SampleBytes(path), spectrum);
}

// Not a sample: expected pictures, a game sample's screens, the writer.
inline bool IsBesideSamples(const QString& suffix)
{
    return suffix == QLatin1String("png") || suffix == QLatin1String("py") || suffix == QLatin1String("screens");
}
