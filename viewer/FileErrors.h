// The failures of opening a screen file, each carrying the text the user sees.
#pragma once

#include <QByteArray>
#include <QFile>

#include <stdexcept>

class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(const QByteArray& path)
        : std::runtime_error("Cannot open file " + QFile::decodeName(path).toStdString())
    {
    }
};

class EReadError : public std::runtime_error {
public:
    EReadError() : std::runtime_error("Stream read error") {}
};

class EOutOfMemory : public std::runtime_error {
public:
    EOutOfMemory() : std::runtime_error("Out of memory while expanding memory stream") {}
};
