// The decoder's time for one screen, built both natively and for
// WebAssembly (run by Node.js), so that web/bench/compare-decode can set
// the page's time beside the native one. Prints two lines,
// "<name> <nanoseconds>", each the median of several batches:
//   decode    - screen::Decode of a 6912-byte screen (the fastest path this
//               processor runs natively; the portable one in WebAssembly)
//   picture   - the whole call the page makes for a screen: the pipeline's
//               Load in colours at the natural size
#include "pipeline.h"
#include "screen.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// The median time of one call of `work`, over batches of about 50 ms.
template <typename Work>
double MedianNanoseconds(Work work)
{
    using Clock = std::chrono::steady_clock;
    int calls = 1;
    for (;;) {  // calls enough for a batch to last about 50 ms
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i)
            work();
        if (Clock::now() - start > std::chrono::milliseconds(50))
            break;
        calls *= 2;
    }
    std::vector<double> batches;
    for (int batch = 0; batch < 9; ++batch) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i)
            work();
        batches.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls);
    }
    std::nth_element(batches.begin(), batches.begin() + 4, batches.end());
    return batches[4];
}

}  // namespace

int main()
{
    std::vector<std::byte> file(screen::kFileSize);
    std::mt19937 random(1);
    for (std::byte& byte : file)
        byte = static_cast<std::byte>(random());
    std::vector<screen::Pixel> pixels(screen::kPixelCount);
    const auto out = std::span<screen::Pixel, screen::kPixelCount>(pixels.data(), screen::kPixelCount);
    volatile screen::Pixel sink = 0;  // keeps the work from being left out

    const double decode = MedianNanoseconds([&] {
        screen::Decode(file, out, screen::TopByte::Opaque);
        sink = pixels[static_cast<std::size_t>(sink) % screen::kPixelCount];
    });
    const screen::Request request = screen::InColours({}, false, screen::TopByte::Opaque);
    const double picture = MedianNanoseconds([&] {
        const screen::Picture loaded = screen::Load("scr", file, request);
        sink = loaded.colours[static_cast<std::size_t>(sink) % loaded.colours.size()];
    });
    std::printf("decode %.0f\npicture %.0f\n", decode, picture);
}
