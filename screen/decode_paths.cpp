#include "decode_paths.h"

#include <array>

namespace screen::detail {

#if defined(__x86_64__)
void DecodeSse2(const std::uint8_t* file, Pixel* out, Pixel top) noexcept;
void DecodeAvx2(const std::uint8_t* file, Pixel* out, Pixel top) noexcept;
void DecodeAvx512(const std::uint8_t* file, Pixel* out, Pixel top) noexcept;
#endif
#if defined(__aarch64__)
void DecodeNeon(const std::uint8_t* file, Pixel* out, Pixel top) noexcept;
#endif
#if defined(__wasm_simd128__)
void DecodeWasmSimd(const std::uint8_t* file, Pixel* out, Pixel top) noexcept;
#endif

namespace {

bool Always() noexcept { return true; }

#if defined(__x86_64__)
bool HasAvx2() noexcept { return __builtin_cpu_supports("avx2"); }
bool HasAvx512() noexcept { return __builtin_cpu_supports("avx512f"); }
#endif

constexpr std::array kPaths = {
    DecodePath{"portable", DecodePortable, Always},
#if defined(__x86_64__)
    DecodePath{"sse2", DecodeSse2, Always},
    DecodePath{"avx2", DecodeAvx2, HasAvx2},
    DecodePath{"avx512", DecodeAvx512, HasAvx512},
#endif
#if defined(__aarch64__)
    DecodePath{"neon", DecodeNeon, Always},
#endif
#if defined(__wasm_simd128__)
    DecodePath{"wasm-simd", DecodeWasmSimd, Always},
#endif
};

}  // namespace

std::span<const DecodePath> DecodePaths() noexcept { return kPaths; }

DecodeFunction FastestDecodePath() noexcept
{
    static const DecodeFunction fastest = [] {
        DecodeFunction best = DecodePortable;
        for (const DecodePath& path : kPaths)
            if (path.supported())
                best = path.decode;
        return best;
    }();
    return fastest;
}

}  // namespace screen::detail
