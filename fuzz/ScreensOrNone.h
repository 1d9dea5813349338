// A game file's screens as the fuzz targets take them: none where the
// pipeline says there is none (NoScreen), so that only a crash, a read
// outside the input or a broken promise stops a run.
#pragma once

#include "games.h"
#include "pipeline.h"

#include <span>
#include <string_view>
#include <vector>

inline std::vector<screen::Inner> ScreensOrNone(std::string_view ending, std::span<const std::byte> file,
                                                screen::Formats formats, std::size_t wanted)
{
    try {
        return screen::Screens(ending, file, formats, wanted);
    } catch (const screen::NoScreen&) {
        return {};
    }
}
