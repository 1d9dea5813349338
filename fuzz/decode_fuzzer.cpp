// The decoder on any bytes: every instruction-set path the processor runs
// gives the portable path's pixels, and those follow the closed form.
#include "decode_paths.h"
#include "screen.h"
#include "support/ClosedForm.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    std::vector<screen::Pixel> pixels(screen::kPixelCount);
    screen::Decode(std::as_bytes(file), std::span<screen::Pixel, screen::kPixelCount>(pixels));
    for (int y = 0; y < screen::kHeight; ++y)
        for (int x = 0; x < screen::kWidth; ++x)
            if (pixels[static_cast<std::size_t>(y * screen::kWidth + x)] != closed_form::Pixel(file, x, y))
                std::abort();

    // The paths take a whole file: pad it as Decode does.
    std::array<std::uint8_t, screen::kFileSize> padded{};
    std::fill(padded.begin() + screen::kAttributeOffset, padded.end(), screen::kMissingAttribute);
    std::copy_n(data, std::min(size, padded.size()), padded.begin());
    std::vector<screen::Pixel> portable(screen::kPixelCount), other(screen::kPixelCount);
    screen::detail::DecodePortable(padded.data(), portable.data(), 0xFF000000);
    for (const screen::detail::DecodePath& path : screen::detail::DecodePaths()) {
        if (!path.supported())
            continue;
        path.decode(padded.data(), other.data(), 0xFF000000);
        if (other != portable)
            std::abort();
    }
    return 0;
}
