// Decoder speed beside two baselines in one run:
//   decode       - screen::Decode, on the fastest path this processor runs
//   decode PATH  - each instruction-set path this processor runs, by name
//   naive        - the per-pixel closed form, one evaluation per pixel
//   memset       - writing the 196,608-byte output at all (the floor)
//   stores N     - writing it with N-byte vector stores only: the floor for a
//                  path of that width, and what memset itself does on a
//                  processor whose widest stores are N bytes
//   format NAME COLOURS - screen::DecodeColours on a file of each format, in
//                  each palette (the screen in plain colours is the decode
//                  above, through the recogniser)
//   indexed NAME   - screen::DecodeIndexed, plain colours: colour indices and
//                  the palette, as the converter takes them
// After the run it prints, for each input, decode/memset and naive/decode,
// then each path over memset and over the stores of its own width, then
// each format's time per output pixel over the screen decode's.
#include "RatioReporter.h"
#include "decode_paths.h"
#include "formats.h"
#include "pipeline.h"
#include "screen.h"

#include <benchmark/benchmark.h>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::byte>;
using screen::Pixel;

// A screen that looks like art: large areas of one colour, text-like detail,
// a few attribute blocks - most bytes repeat, as in real screens.
Bytes RealLookingScreen()
{
    Bytes file(screen::kFileSize);
    for (int y = 0; y < screen::kHeight; ++y)
        for (int b = 0; b < 32; ++b) {
            const bool detail = (y / 8 + b) % 5 == 0;
            const auto value = detail ? static_cast<unsigned>((y * 37 + b * 11) & 0xFF)
                                      : (y > 120 ? 0xFFu : 0x00u);
            file[screen::PixelRowOffset(y) + b] = std::byte(value);
        }
    for (std::size_t i = 0; i < screen::kAttributeSize; ++i)
        file[screen::kAttributeOffset + i] = std::byte((i / 96) % 2 ? 0x0E : 0x38 | (i % 7));
    return file;
}

Bytes RandomScreen()
{
    std::mt19937 random(42);
    Bytes file(screen::kFileSize);
    for (auto& b : file)
        b = std::byte(random() & 0xFF);
    return file;
}

const Bytes& Input(int which)
{
    static const Bytes real = RealLookingScreen();
    static const Bytes random = RandomScreen();
    return which == 0 ? real : random;
}

Pixel NaivePixel(const Bytes& file, int x, int y)
{
    const auto pixels = std::to_integer<unsigned>(
        file[2048 * (y / 64) + 256 * (y % 8) + 32 * ((y / 8) % 8) + x / 8]);
    const auto attribute = std::to_integer<unsigned>(file[6144 + 32 * (y / 8) + x / 8]);
    const bool set = (pixels >> (7 - x % 8)) & 1;
    return screen::kPalette[set ? attribute & 7 : (attribute >> 3) & 7];
}

std::vector<Pixel> output(screen::kPixelCount);

// The store width, in bytes, that a path writes with; 0 where no "stores N"
// row measures it.
int StoreWidth([[maybe_unused]] const std::string& path)
{
#if defined(__x86_64__)
    return path == "sse2" ? 16 : path == "avx2" ? 32 : 0;
#elif defined(__aarch64__)
    return path == "neon" ? 16 : 0;
#else
    return 0;
#endif
}

void decode(benchmark::State& state)
{
    const Bytes& file = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        screen::Decode(file, std::span<Pixel, screen::kPixelCount>(output.data(), output.size()));
        benchmark::ClobberMemory();
    }
}

void decode_path(benchmark::State& state, screen::detail::DecodeFunction path)
{
    const Bytes& file = Input(static_cast<int>(state.range(0)));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    for (auto _ : state) {
        path(bytes, output.data(), 0xFF000000);
        benchmark::ClobberMemory();
    }
}

void naive(benchmark::State& state)
{
    const Bytes& file = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int y = 0; y < screen::kHeight; ++y)
            for (int x = 0; x < screen::kWidth; ++x)
                output[y * screen::kWidth + x] = NaivePixel(file, x, y);
        benchmark::ClobberMemory();
    }
}

void memset_output(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state) {
        std::memset(output.data(), ++value & 0xFF, output.size() * sizeof(Pixel));
        benchmark::ClobberMemory();
    }
}

// Stores of one width only: the loops are vectorised by hand, so the
// compiler keeps their width.
#if defined(__x86_64__)
void stores_16(benchmark::State& state)
{
    const __m128i value = _mm_set1_epi32(0x00FF00FF);
    for (auto _ : state) {
        auto* to = reinterpret_cast<__m128i*>(output.data());
        for (std::size_t i = 0; i < screen::kPixelCount / 4; ++i)
            _mm_storeu_si128(to + i, value);
        benchmark::ClobberMemory();
    }
}

__attribute__((target("avx2"))) void stores_32(benchmark::State& state)
{
    const __m256i value = _mm256_set1_epi32(0x00FF00FF);
    for (auto _ : state) {
        auto* to = reinterpret_cast<__m256i*>(output.data());
        for (std::size_t i = 0; i < screen::kPixelCount / 8; ++i)
            _mm256_storeu_si256(to + i, value);
        benchmark::ClobberMemory();
    }
}
#elif defined(__aarch64__)
void stores_16(benchmark::State& state)
{
    const uint32x4_t value = vdupq_n_u32(0x00FF00FF);
    for (auto _ : state) {
        for (std::size_t i = 0; i < screen::kPixelCount / 4; ++i)
            vst1q_u32(output.data() + 4 * i, value);
        benchmark::ClobberMemory();
    }
}
#endif

// A file of `kind`'s length made of real-looking screens one after another.
Bytes KindInput(const screen::Kind& kind)
{
    const Bytes& screen = Input(0);
    Bytes file(kind.size != screen::kAnySize ? kind.size : screen.size());
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = screen[i % screen.size()];
    return file;
}

const char* ColoursName(screen::Colours colours) { return colours == screen::Colours::Plain ? "plain" : "spectrum"; }

void format_colours(benchmark::State& state, const screen::Kind* kind, screen::Colours colours)
{
    const Bytes file = KindInput(*kind);
    const screen::Recognised recognised = screen::Recognise(kind->ending, file, screen::Formats::All);
    if (recognised.kind != kind) {
        state.SkipWithError("the file is not recognised as its kind");
        return;
    }
    const screen::Layout& layout = *kind->layout;
    std::vector<Pixel> pixels(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
    for (auto _ : state) {
        screen::DecodeColours(recognised, file, {colours, false}, screen::TopByte::Opaque, pixels);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(pixels.size());
}

void format_indexed(benchmark::State& state, const screen::Kind* kind)
{
    const Bytes file = KindInput(*kind);
    const screen::Recognised recognised = screen::Recognise(kind->ending, file, screen::Formats::All);
    for (auto _ : state)
        benchmark::DoNotOptimize(screen::DecodeIndexed(recognised, file, {}).indices.data());
}

// One kind for each layout: kinds that share a layout decode alike.
std::vector<const screen::Kind*> EachLayout()
{
    std::vector<const screen::Kind*> kinds;
    for (const screen::Kind& kind : screen::Kinds())
        if (std::none_of(kinds.begin(), kinds.end(), [&](const screen::Kind* k) { return k->layout == kind.layout; }))
            kinds.push_back(&kind);
    return kinds;
}

std::string FormatRow(const char* row, const screen::Kind& kind, const char* colours = nullptr)
{
    std::string name = std::string(row) + " " + std::string(kind.layout->name);
    if (colours)
        name += std::string(" ") + colours;
    return name;
}

const char* InputName(int which) { return which == 0 ? "real-looking" : "random"; }

void PrintRatios(const RatioReporter& reporter)
{
    for (int which = 0; which < 2; ++which) {
        std::string arg = "/";
        arg += std::to_string(which);
        std::printf("%s screen: decode/memset %.2fx (goal <= 2x), naive/decode %.1fx (goal >= 20x)\n",
                    InputName(which), reporter.Ratio("decode" + arg, "memset"),
                    reporter.Ratio("naive" + arg, "decode" + arg));
        for (const screen::detail::DecodePath& path : screen::detail::DecodePaths()) {
            if (!path.supported())
                continue;
            const std::string name = path.name;
            const char* goal = name == "portable" ? "" : name == "avx2" ? " (goal <= 1.6x)" : " (goal <= 2x)";
            std::printf("  %s: %.2fx memset%s", path.name, reporter.Ratio("decode " + name + arg, "memset"), goal);
            if (const int width = StoreWidth(name); width > 0) {
                const std::string stores = "stores " + std::to_string(width);
                std::printf(", %.2fx %d-byte stores (which are %.2fx memset)", reporter.Ratio("decode " + name + arg, stores),
                            width, reporter.Ratio(stores, "memset"));
            }
            std::printf("\n");
        }
    }
    // Time per output pixel over the screen decode's (goal <= 3x).
    std::printf("formats, per output pixel over decode/0 (goal <= 3x):\n");
    for (const screen::Kind* kind : EachLayout()) {
        const screen::Layout& layout = *kind->layout;
        const double pixelShare =
            static_cast<double>(screen::kPixelCount) / (static_cast<double>(layout.width) * layout.height);
        std::printf("  %-16s", std::string(layout.name).c_str());
        for (const screen::Colours colours : {screen::Colours::Plain, screen::Colours::Spectrum})
            std::printf("  %s %.2fx", ColoursName(colours),
                        reporter.Ratio(FormatRow("format", *kind, ColoursName(colours)), "decode/0") * pixelShare);
        std::printf("  indexed %.2fx\n", reporter.Ratio(FormatRow("indexed", *kind), "decode/0") * pixelShare);
    }
}

}  // namespace

BENCHMARK(decode)->Arg(0)->Arg(1);
BENCHMARK(naive)->Arg(0)->Arg(1);
BENCHMARK(memset_output)->Name("memset");
#if defined(__x86_64__) || defined(__aarch64__)
BENCHMARK(stores_16)->Name("stores 16");
#endif

// Game files: the samples of each game kind (tests/read/<kind>/), read
// from the disk (the page cache) and their first screen found and decoded,
// beside reading the same file and decoding one screen already in place.
struct GameSample {
    std::string name;  // kind/file
    std::filesystem::path path;
    std::string ending;
};

std::vector<GameSample> GameSamples()
{
    std::vector<GameSample> samples;
    for (const screen::Kind& kind : screen::Kinds()) {
        if (kind.container == nullptr)
            continue;
        const std::filesystem::path folder = std::filesystem::path(ORVANE_SAMPLES) / std::string(kind.name);
        if (!std::filesystem::is_directory(folder))
            continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() != ".screens" && entry.path().extension() != ".png")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            samples.push_back({std::string(kind.name) + "/" + file.filename().string(), file, std::string(kind.ending)});
    }
    return samples;
}

Bytes ReadWhole(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> chars((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Bytes bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

void game_screen(benchmark::State& state, const GameSample* sample)
{
    std::vector<Pixel> pixels(screen::kPixelCount);
    for (auto _ : state) {
        const Bytes file = ReadWhole(sample->path);
        const std::vector<screen::Inner> screens = screen::Screens(sample->ending, file, screen::Formats::Screen, 1);
        const screen::Recognised recognised = screen::Recognise("scr", screens[0].bytes, screen::Formats::Screen);
        screen::DecodeColours(recognised, screens[0].bytes, {}, screen::TopByte::Opaque, pixels);
        benchmark::ClobberMemory();
    }
}

void game_baseline(benchmark::State& state, const GameSample* sample)
{
    std::vector<Pixel> pixels(screen::kPixelCount);
    const Bytes& screenFile = Input(0);
    const screen::Recognised recognised = screen::Recognise("scr", screenFile, screen::Formats::Screen);
    for (auto _ : state) {
        const Bytes file = ReadWhole(sample->path);
        benchmark::DoNotOptimize(file.data());
        screen::DecodeColours(recognised, screenFile, {}, screen::TopByte::Opaque, pixels);
        benchmark::ClobberMemory();
    }
}

int main(int argc, char** argv)
{
    static const std::vector<GameSample> games = GameSamples();
    for (const GameSample& game : games) {
        benchmark::RegisterBenchmark(("game " + game.name).c_str(), game_screen, &game);
        benchmark::RegisterBenchmark(("read " + game.name).c_str(), game_baseline, &game);
    }
    for (const screen::detail::DecodePath& path : screen::detail::DecodePaths())
        if (path.supported())
            benchmark::RegisterBenchmark((std::string("decode ") + path.name).c_str(), decode_path, path.decode)
                ->Arg(0)
                ->Arg(1);
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        benchmark::RegisterBenchmark("stores 32", stores_32);
#endif
    for (const screen::Kind* kind : EachLayout()) {
        for (const screen::Colours colours : {screen::Colours::Plain, screen::Colours::Spectrum})
            benchmark::RegisterBenchmark(FormatRow("format", *kind, ColoursName(colours)).c_str(), format_colours, kind,
                                         colours);
        benchmark::RegisterBenchmark(FormatRow("indexed", *kind).c_str(), format_indexed, kind);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    std::printf("game files: finding and decoding the first screen over reading the file and decoding a screen "
                "(goal <= 2x):\n");
    for (const GameSample& game : games)
        std::printf("  %-28s %.2fx\n", game.name.c_str(), reporter.Ratio("game " + game.name, "read " + game.name));
    benchmark::Shutdown();
}
