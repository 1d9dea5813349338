// What one loader module reads: each module is the one loader's code
// (ScreenLoader.cpp, compiled once) with its own LoaderFormat, written by
// the build for each file type (gdkpixbuf/CMakeLists.txt).
#pragma once

struct LoaderFormat {
    const char* ending;  // the name ending it reads files as, lower case
    const char* type;  // its file type
    const char* name;  // gdk-pixbuf's name for the format
    const char* description;
};

extern const LoaderFormat kLoaderFormat;
