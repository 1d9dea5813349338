// Any bytes as a zip, asking for the first screen and for every one, under
// both choices of formats: NoScreen, or pictures of the table's endings
// within their read sizes, the first the same both ways; never a read
// outside the input, nor unpacking past the bounds (the sanitizers, and
// libFuzzer's memory limit against zip bombs).
#include "ScreensOrNone.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::byte> file = std::as_bytes(std::span(data, size));
    for (const screen::Formats formats : {screen::Formats::Screen, screen::Formats::All}) {
        const std::vector<screen::Inner> first = ScreensOrNone("zip", file, formats, 1);
        const std::vector<screen::Inner> every = ScreensOrNone("zip", file, formats, screen::kEveryScreen);
        if (first.size() > 1 || first.empty() != every.empty())
            std::abort();
        for (const screen::Inner& inner : every)
            if (screen::GameKind(inner.ending) != nullptr || inner.bytes.size() > screen::ReadSize(inner.ending))
                std::abort();
        if (!first.empty() && first[0].bytes != every[0].bytes)
            std::abort();
    }
    return 0;
}
