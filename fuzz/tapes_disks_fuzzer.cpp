// Any bytes as a tape or TR-DOS file of each kind (tap, tzx, trd, scl,
// Hobeta), asking for the first screen and for every screen: NoScreen, or
// whole screens taken from the input, the first the same both ways; never a
// read outside the input (the sanitizers).
#include "ScreensOrNone.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::byte> file = std::as_bytes(std::span(data, size));
    for (const std::string_view ending : {"tap", "tzx", "trd", "scl", "$c"}) {
        const std::vector<screen::Inner> first = ScreensOrNone(ending, file, screen::Formats::Screen, 1);
        const std::vector<screen::Inner> every = ScreensOrNone(ending, file, screen::Formats::Screen, screen::kEveryScreen);
        if (first.size() > 1 || first.empty() != every.empty())
            std::abort();
        for (const screen::Inner& inner : every)
            if (inner.ending != "scr" || inner.bytes.size() != screen::kGameScreenSize || inner.border != -1 ||
                std::search(file.begin(), file.end(), inner.bytes.begin(), inner.bytes.end()) == file.end())
                std::abort();
        if (!first.empty() && first[0].bytes != every[0].bytes)
            std::abort();
    }
    return 0;
}
