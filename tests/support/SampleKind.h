// What a sample of tests/read/<folder>/ is read as: the folder names its
// kind. The screen choice reads ".scr" files as the screen alone; files of
// other endings say what they are under either choice.
#pragma once

#include "formats.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <string>

inline std::string SampleReadAs(const QString& path, screen::Formats formats)
{
    const QFileInfo sample(path);
    const bool byEnding = screen::EndingOf(std::string_view(sample.fileName().toStdString())) != screen::ScreenKind().ending;
    return formats == screen::Formats::All || byEnding ? sample.dir().dirName().toStdString() : "screen";
}
