// orvane-convert's command line: its options, their checks and its help.
#pragma once

#include "Conversion.h"
#include "Plan.h"

#include <QString>
#include <QStringList>

#include <string>

namespace convert {

struct Options {
    Request request;
    Settings settings;
    int workers = 1;
};

struct ParsedCommandLine {
    enum class Action { Convert, Help, Version, Error } action = Action::Error;
    Options options;
    std::string error;  // for Error: what is wrong, as the user typed it
};

// The process's arguments as QStrings that keep every byte: each byte is
// one Latin-1 character, so that names which are not UTF-8 survive Qt's
// parsing and come back unchanged through toLatin1.
QStringList ArgumentsKeepingBytes(int argc, char** argv);

// Parses arguments made by ArgumentsKeepingBytes (the program's name first).
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

// --help: usage, what the program does, options, exit status and examples,
// laid out as help2man reads it.
std::string HelpText();

// --version: "orvane-convert (Orvane) VERSION".
std::string VersionText();

}  // namespace convert
