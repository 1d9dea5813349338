// Any bytes as a snapshot of each kind (sna, z80, szx), asking for the
// shown screen and for every screen: NoScreen, or whole screens, the first
// the same both ways; never a read outside the input (the sanitizers).
#include "ScreensOrNone.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::byte> file = std::as_bytes(std::span(data, size));
    for (const std::string_view ending : {"sna", "z80", "szx"}) {
        const std::vector<screen::Inner> shown = ScreensOrNone(ending, file, screen::Formats::Screen, 1);
        const std::vector<screen::Inner> every = ScreensOrNone(ending, file, screen::Formats::Screen, screen::kEveryScreen);
        if (shown.size() > 1 || every.size() > 2 || shown.empty() != every.empty())
            std::abort();
        for (const screen::Inner& inner : every)
            if (inner.ending != "scr" || inner.bytes.size() != screen::kGameScreenSize || inner.border < -1 ||
                inner.border > 7)
                std::abort();
        if (!shown.empty() && (shown[0].bytes != every[0].bytes || shown[0].border != every[0].border))
            std::abort();
    }
    return 0;
}
