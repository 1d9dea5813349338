// orvane-convert's throughput on a folder of 10,000 screens, and the size
// of its PNGs, beside baselines in the same run:
//   baseline    - reads each file and writes a file of the same size as
//                 its PNG, with the converter's whole-file write
//   convert/N   - the converter's own work (listing, planning, reading,
//                 decoding, PNG, writing) on N workers
//   convert_level/L - the same on one worker at deflate level L: the
//                 measurement behind the default level
//   encode_only/N - PNG encoding alone on N threads: how much a second
//                 core gives on this machine in this run
//   png/L       - one picture as PNG with our encoder at deflate level L,
//                 with its size: the measurement behind the level chosen
//   list_and_sort - a folder of 200,000 names listed and sorted (plainly)
//   planning    - the converter's planning of the same folder, up to its
//                 first PNG
//   qt_png/L    - the same picture with Qt's encoder (libpng, 8-bit
//                 palette) at zlib level L: 3, what the converter used to
//                 write, and 9, libpng's best compression
//   thumbnailer/S - one orvane-thumbnailer process making a thumbnail S
//                 wide, as file managers run it, timed by the CPU time it
//                 took (its start and library loading included)
//   gdk_pixbuf_thumbnailer/S - the same with gdk-pixbuf-thumbnailer on the
//                 same picture saved as PNG: the native thumbnailer
// After the run it prints convert/1's CPU time over the baseline's (goal
// <= 3), the throughput of 2 workers over 1 (goal >= 1.8), and a table of
// PNG sizes: the whole output over Qt's at level 3, what the converter
// wrote until 2026-12-16 (goal <= 0.8), and the largest single PNG over
// Qt's at level 9 (goal <= 1 with --best), at several sizes, --best's
// bytes over the default's, and each thumbnail process over
// gdk-pixbuf-thumbnailer's (goal <= 1).
#include "Conversion.h"
#include "Picture.h"
#include "Plan.h"
#include "RatioReporter.h"
#include "files.h"
#include "screen.h"
#include "screen_qt.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFiles = 10000;
constexpr int kDistinctScreens = 100;

// A screen that looks like art: areas of one colour, text-like rows, a
// dithered area and blocks of attributes, laid out differently per seed.
QByteArray ArtScreen(unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray file(static_cast<qsizetype>(screen::kFileSize), '\0');
    const int horizon = 48 + static_cast<int>(random() % 96);
    for (int y = 0; y < screen::kHeight; ++y)
        for (int b = 0; b < 32; ++b) {
            unsigned value = 0;
            if (y < 16)  // a line of text
                value = (y % 8 != 7 && (b + y) % 3 != 0) ? (0x3C ^ ((b * 7 + y) & 0x66)) : 0;
            else if (y > horizon)  // dithered ground
                value = (y % 2) ? 0xAA : 0x55;
            else if ((b * 8 - 128) * (b * 8 - 128) + (y - horizon) * (y - horizon) * 4 < 3000)  // a round shape
                value = 0xFF;
            if (random() % 23 == 0)
                value ^= random() & 0xFF;  // detail
            file[static_cast<qsizetype>(screen::PixelRowOffset(y)) + b] = static_cast<char>(value);
        }
    const unsigned sky = random() % 8, ground = random() % 8;
    for (std::size_t i = 0; i < screen::kAttributeSize; ++i) {
        const std::size_t row = i / 32;
        const unsigned paper = row < 2 ? 0 : (row * 8 > static_cast<std::size_t>(horizon) ? ground : sky);
        const unsigned ink = (paper + 1 + (i / 64) % 3) % 8;
        file[static_cast<qsizetype>(screen::kAttributeOffset + i)] = static_cast<char>(paper << 3 | ink);
    }
    return file;
}

// `picture` as Qt's encoder writes it at zlib `level`, libpng choosing the
// filters.
QByteArray QtPng(const QImage& picture, int level)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt maps its 0-100 compression onto zlib's levels as c * 9 / 91.
    writer.setCompression((level * 91 + 8) / 9);
    if (!writer.write(picture))
        std::abort();
    return png;
}

struct Workspace {
    QTemporaryDir folder;
    files::NativeString input, output;
    std::vector<files::NativeString> inputs, outputs;
    std::vector<QByteArray> screens;
    std::vector<QImage> pictures;  // decoded, for Qt's encoder
    std::vector<QByteArray> pngs;  // ours, whose sizes the baseline writes
    std::vector<std::size_t> qtBest;  // Qt's PNG sizes at zlib level 9

    Workspace()
        : input(files::FromText(folder.filePath("in"))), output(files::FromText(folder.filePath("out")))
    {
        QDir(folder.path()).mkdir("in");
        for (unsigned i = 0; i < kDistinctScreens; ++i) {
            screens.push_back(ArtScreen(i));
            pictures.push_back(convert::Picture(screens.back(), "scr", {}, {}));
            const std::vector<std::uint8_t> png = convert::PicturePng(screens.back(), "scr", {}, {});
            pngs.emplace_back(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
            qtBest.push_back(static_cast<std::size_t>(QtPng(pictures.back(), 9).size()));
        }
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "screen" + std::to_string(i);
            inputs.push_back(files::Join(input, name + ".scr"));
            outputs.push_back(files::Join(output, name + ".png"));
            QFile file(files::ToText(inputs.back()));
            if (!file.open(QIODevice::WriteOnly) || file.write(screens[i % kDistinctScreens]) != 6912)
                std::abort();
        }
    }

    void EmptyOutput() const
    {
        QDir(files::ToText(output)).removeRecursively();
        QDir().mkpath(files::ToText(output));
    }
};

const Workspace& Files()
{
    static const Workspace workspace;
    return workspace;
}

void baseline(benchmark::State& state)
{
    const Workspace& work = Files();
    for (auto _ : state) {
        state.PauseTiming();
        work.EmptyOutput();
        state.ResumeTiming();
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray file = files::ReadPrefix(work.inputs[i], 6912);
            benchmark::DoNotOptimize(file.data());
            if (!files::WriteWhole(work.outputs[i], work.pngs[i % kDistinctScreens], false))
                std::abort();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void ConvertFolder(benchmark::State& state, int workers, const convert::Settings& settings)
{
    const Workspace& work = Files();
    for (auto _ : state) {
        state.PauseTiming();
        work.EmptyOutput();
        state.ResumeTiming();
        convert::Request request{{work.input}, work.output, false};
        convert::Plan plan = convert::MakePlan(request);
        convert::MakeOutputFolders(plan.jobs, plan.failures);
        convert::Progress progress;
        convert::RunJobs(plan.jobs, settings, workers, progress, [](const convert::Failure&) { std::abort(); });
        if (plan.jobs.size() != kFiles || progress.done != kFiles)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void convert_folder(benchmark::State& state)
{
    ConvertFolder(state, static_cast<int>(state.range(0)), {});
}

// One worker at deflate level range(0): the measurement behind the default.
void convert_level(benchmark::State& state)
{
    convert::Settings settings;
    settings.level = static_cast<int>(state.range(0));
    ConvertFolder(state, 1, settings);
}

// A folder of 200,000 screen files, empty: planning reads none of them.
struct LargeFolder {
    static constexpr int kEntries = 200000;
    QTemporaryDir folder;
    files::NativeString input = files::FromText(folder.filePath("in"));
    files::NativeString output = files::FromText(folder.filePath("out"));

    LargeFolder()
    {
        QDir(folder.path()).mkdir("in");
        for (int i = 0; i < kEntries; ++i)
            if (!QFile(files::ToText(files::Join(input, "screen_" + std::to_string(i) + ".scr"))).open(QIODevice::WriteOnly))
                std::abort();
    }
};

const LargeFolder& Large()
{
    static const LargeFolder folder;
    return folder;
}

// What any program does first with a folder: its names, listed and sorted.
void list_and_sort(benchmark::State& state)
{
    const LargeFolder& large = Large();
    for (auto _ : state) {
        std::vector<files::NativeString> names;
        files::ForEachEntry(large.input, [&names](files::NativeView name) {
            names.emplace_back(name);
            return true;
        });
        std::sort(names.begin(), names.end());
        if (names.size() != LargeFolder::kEntries)
            std::abort();
    }
}

// The converter's work before its first PNG: `orvane-convert -o out in`.
void planning(benchmark::State& state)
{
    const LargeFolder& large = Large();
    for (auto _ : state) {
        convert::Request request{{large.input}, large.output, false};
        convert::Plan plan = convert::MakePlan(request);
        convert::MakeOutputFolders(plan.jobs, plan.failures);
        if (plan.jobs.size() != LargeFolder::kEntries)
            std::abort();
    }
}

// The machine's own room for two workers in this run: decoding and PNG
// encoding of 2,000 screens, no files, on N threads. On a machine whose cores
// are busy with other work, 2 over 1 falls short of 2 here as well.
void encode_only(benchmark::State& state)
{
    const Workspace& work = Files();
    const auto threads = static_cast<std::size_t>(state.range(0));
    constexpr int kPictures = 2000;
    for (auto _ : state) {
        std::atomic<int> next{0};
        const auto encode = [&] {
            for (int i; (i = next.fetch_add(1)) < kPictures;)
                benchmark::DoNotOptimize(
                    convert::PicturePng(work.screens[i % kDistinctScreens], "scr", {}, {}).size());
        };
        std::vector<std::jthread> workers;
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back(encode);
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}

// One screen as PNG, decoding included, with its mean size and the
// largest over Qt's at level 9 of the same picture.
template <typename Encode>
void EncodeEach(benchmark::State& state, Encode encode)
{
    const Workspace& work = Files();
    std::size_t bytes = 0, pictures = 0;
    double largest = 0;
    for (auto _ : state) {
        const std::size_t i = pictures % kDistinctScreens;
        const std::size_t size = encode(i);
        bytes += size;
        largest = std::max(largest, static_cast<double>(size) / static_cast<double>(work.qtBest[i]));
        ++pictures;
    }
    state.counters["png_bytes"] = static_cast<double>(bytes) / static_cast<double>(pictures);
    state.counters["max_over_qt9"] = largest;
}

void png_level(benchmark::State& state)
{
    const Workspace& work = Files();
    const int level = static_cast<int>(state.range(0));
    EncodeEach(state, [&](std::size_t i) { return convert::PicturePng(work.screens[i], "scr", {}, {}, false, level).size(); });
}

void qt_png(benchmark::State& state)
{
    const Workspace& work = Files();
    const int level = static_cast<int>(state.range(0));
    EncodeEach(state, [&](std::size_t i) {
        return static_cast<std::size_t>(QtPng(screen::ToIndexedQImage(work.screens[i], "scr", {}), level).size());
    });
}

// Our PNGs of the distinct screens at `sizing` beside Qt's of the same
// pictures: the whole output over Qt's at level 3, and the largest of
// each picture's over Qt's at level 9.
double PrintSizes(const char* name, const convert::Sizing& sizing, int level = png::kDefaultLevel)
{
    const Workspace& work = Files();
    std::size_t ours = 0, qtLevel3 = 0;
    double largest = 0;
    for (const QByteArray& screen : work.screens) {
        const QImage picture = convert::Picture(screen, "scr", {}, sizing);
        const std::size_t png = convert::PicturePng(screen, "scr", {}, sizing, false, level).size();
        ours += png;
        qtLevel3 += static_cast<std::size_t>(QtPng(picture, 3).size());
        largest = std::max(largest, static_cast<double>(png) / static_cast<double>(QtPng(picture, 9).size()));
    }
    std::printf("%-12s %9.0f %9.0f %14.2fx %21.3fx\n", name, static_cast<double>(ours) / kDistinctScreens,
                static_cast<double>(qtLevel3) / kDistinctScreens, static_cast<double>(ours) / static_cast<double>(qtLevel3),
                largest);
    return static_cast<double>(ours);
}

// The CPU time of the program started with `arguments` (its user and
// system time, as the kernel counts it for a finished child), in seconds.
double ChildCpuSeconds(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A screen and the same picture as PNG, for the thumbnailers.
struct ThumbnailInputs {
    QTemporaryDir folder;
    std::string screen = folder.filePath("art.scr").toStdString();
    std::string png = folder.filePath("art.png").toStdString();
    std::string output = folder.filePath("thumbnail.png").toStdString();

    ThumbnailInputs()
    {
        const QByteArray file = ArtScreen(1);
        const std::vector<std::uint8_t> picture = convert::PicturePng(file, "scr", {}, {});
        QFile screenFile(QString::fromStdString(screen)), pngFile(QString::fromStdString(png));
        if (!screenFile.open(QIODevice::WriteOnly) || screenFile.write(file) != file.size() ||
            !pngFile.open(QIODevice::WriteOnly) ||
            pngFile.write(reinterpret_cast<const char*>(picture.data()), static_cast<qint64>(picture.size())) !=
                static_cast<qint64>(picture.size()))
            std::abort();
        // No saved choice: the default colours and formats.
        qputenv("XDG_CONFIG_HOME", folder.filePath("config").toLocal8Bit());
    }
};

const ThumbnailInputs& Thumbnails()
{
    static const ThumbnailInputs inputs;
    return inputs;
}

void TimeProcesses(benchmark::State& state, const std::vector<std::string>& arguments)
{
    for (auto _ : state) {
        const double seconds = ChildCpuSeconds(arguments);
        if (seconds < 0) {
            state.SkipWithError(("cannot run " + arguments.front()).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void thumbnailer(benchmark::State& state)
{
    const ThumbnailInputs& inputs = Thumbnails();
    TimeProcesses(state, {ORVANE_THUMBNAILER, "--size", std::to_string(state.range(0)), inputs.screen, inputs.output});
}

void gdk_pixbuf_thumbnailer(benchmark::State& state)
{
    const ThumbnailInputs& inputs = Thumbnails();
    TimeProcesses(state,
                  {"gdk-pixbuf-thumbnailer", "-s", std::to_string(state.range(0)), inputs.png, inputs.output});
}

// Game files (samples of tests/read/), and the picture of each one's
// screen saved as PNG, for the thumbnailers.
struct GameThumbnailInputs {
    QTemporaryDir folder;
    std::vector<std::string> games = {ORVANE_SAMPLES "/tzx/standard.tzx", ORVANE_SAMPLES "/z80/v2-48k.z80"};
    std::vector<std::string> pngs;
    std::string output = folder.filePath("thumbnail.png").toStdString();

    GameThumbnailInputs()
    {
        for (const std::string& game : games) {
            QFile file(QString::fromStdString(game));
            if (!file.open(QIODevice::ReadOnly))
                std::abort();
            const QByteArray bytes = file.readAll();
            const std::string ending = screen::EndingOf(std::string_view(game));
            const std::vector<std::uint8_t> picture = convert::PicturePng(bytes, ending, {}, {});
            pngs.push_back(folder.filePath(QString::fromStdString(ending) + ".png").toStdString());
            QFile png(QString::fromStdString(pngs.back()));
            if (!png.open(QIODevice::WriteOnly) ||
                png.write(reinterpret_cast<const char*>(picture.data()), static_cast<qint64>(picture.size())) !=
                    static_cast<qint64>(picture.size()))
                std::abort();
        }
        Thumbnails();  // the same saved choice: none
    }
};

const GameThumbnailInputs& GameThumbnails()
{
    static const GameThumbnailInputs inputs;
    return inputs;
}

// range(0): which game file (0 .tzx, 1 .z80); range(1): the size.
void game_thumbnailer(benchmark::State& state)
{
    const GameThumbnailInputs& inputs = GameThumbnails();
    TimeProcesses(state, {ORVANE_THUMBNAILER, "--size", std::to_string(state.range(1)),
                          inputs.games[static_cast<std::size_t>(state.range(0))], inputs.output});
}

void game_gdk_pixbuf_thumbnailer(benchmark::State& state)
{
    const GameThumbnailInputs& inputs = GameThumbnails();
    TimeProcesses(state, {"gdk-pixbuf-thumbnailer", "-s", std::to_string(state.range(1)),
                          inputs.pngs[static_cast<std::size_t>(state.range(0))], inputs.output});
}

}  // namespace

// Whole runs, timed by the clock; CPU time is the whole process's, all
// workers included.
void WholeRuns(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK(baseline)->Apply(WholeRuns);
BENCHMARK(convert_folder)->Name("convert")->Arg(1)->Arg(2)->Apply(WholeRuns);
BENCHMARK(convert_level)->DenseRange(1, 4)->Apply(WholeRuns);
BENCHMARK(encode_only)->Arg(1)->Arg(2)->Apply(WholeRuns);
BENCHMARK(list_and_sort)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(planning)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(png_level)->Name("png")->DenseRange(1, 12)->Unit(benchmark::kMicrosecond);
BENCHMARK(qt_png)->Arg(3)->Arg(9)->Unit(benchmark::kMicrosecond);
// Taken in turn, so that both meet the machine in the same state.
void Thumbnailers(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40)->Repetitions(5);
}
BENCHMARK(thumbnailer)->Apply(Thumbnailers);
BENCHMARK(gdk_pixbuf_thumbnailer)->Apply(Thumbnailers);
void GameThumbnailers(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgsProduct({{0, 1}, {128, 256}})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(40)
        ->Repetitions(5);
}
BENCHMARK(game_thumbnailer)->Apply(GameThumbnailers);
BENCHMARK(game_gdk_pixbuf_thumbnailer)->Apply(GameThumbnailers);

int main(int argc, char** argv)
{
    // The rows' repetitions in a random order unless told otherwise: the
    // file system's own pace (its journal, the discards of earlier runs'
    // files) changes from minute to minute, and each row should meet it
    // alike. Measured in turn, the baseline alone took 330 to 525 ms.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(argv, argv + argc, [](const char* argument) {
            return std::string_view(argument).starts_with("--benchmark_enable_random_interleaving");
        }))
        arguments.insert(arguments.begin() + 1, interleaving.data());
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("convert/1 over baseline, CPU time: %.2fx (goal <= 3x); real time: %.2fx\n",
                reporter.CpuRatio("convert/1", "baseline"), reporter.Ratio("convert/1", "baseline"));
    const double twoOverOne = reporter.Ratio("convert/2", "convert/1");
    std::printf("throughput of 2 workers over 1: %.2fx (goal >= 1.8x; bounded by the cores free during the run)\n",
                twoOverOne > 0 ? 1 / twoOverOne : 0.0);
    // Near 1: the second worker adds no work of its own (no contention), so
    // throughput grows with the cores the machine gives.
    std::printf("CPU time of 2 workers over 1: %.2fx\n", reporter.CpuRatio("convert/2", "convert/1"));
    const double encodeTwoOverOne = reporter.Ratio("encode_only/2", "encode_only/1");
    std::printf("the machine's room in this run, PNG encoding alone on 2 threads over 1: %.2fx\n",
                encodeTwoOverOne > 0 ? 1 / encodeTwoOverOne : 0.0);
    std::printf("planning 200,000 entries over listing and sorting their names: %.2fx (goal <= 3x)\n",
                reporter.Ratio("planning", "list_and_sort"));
    std::printf("PNG: deflate level %d (see png/L for the measurement); our encoder over Qt's: %.2fx the time\n",
                png::kDefaultLevel, reporter.CpuRatio("png/" + std::to_string(png::kDefaultLevel), "qt_png/3"));
    for (const char* size : {"128", "256"})
        std::printf("thumbnail process over gdk-pixbuf-thumbnailer's at %s, CPU time: %.2fx (goal <= 1x)\n", size,
                    reporter.Ratio(std::string("thumbnailer/") + size, std::string("gdk_pixbuf_thumbnailer/") + size));
    for (const char* game : {"0", "1"})
        for (const char* size : {"128", "256"}) {
            const std::string args = std::string(game) + "/" + size;
            std::printf("thumbnail process for a %s over gdk-pixbuf-thumbnailer's at %s, CPU time: %.2fx (goal <= 1x)\n",
                        game[0] == '0' ? ".tzx" : ".z80", size,
                        reporter.Ratio("game_thumbnailer/" + args, "game_gdk_pixbuf_thumbnailer/" + args));
        }
    if (reporter.Ratio("png/" + std::to_string(png::kDefaultLevel), "qt_png/9") == 0) {
        benchmark::Shutdown();  // a filtered run: no table of sizes
        return 0;
    }
    std::printf("\n%-12s %9s %9s %15s %22s\n", "PNG sizes", "ours", "Qt L3", "ours/Qt L3", "largest ours/Qt L9");
    std::printf("%-12s %9s %9s %15s %22s\n", "", "(bytes)", "(bytes)", "(goal <= 0.8)", "(--best: goal <= 1)");
    const double byDefault = PrintSizes("screen", {});
    const double byDefaultScaled = PrintSizes("--scale 2", {2, 0});
    PrintSizes("--scale 3", {3, 0});
    PrintSizes("--size 300", {1, 300});
    PrintSizes("--size 128", {1, 128});
    const double best = PrintSizes("--best", {}, png::kBestLevel);
    const double bestScaled = PrintSizes("--best -s 2", {2, 0}, png::kBestLevel);
    std::printf("--best's bytes over the default's: %.3fx (screen), %.3fx (--scale 2)\n", best / byDefault,
                bestScaled / byDefaultScaled);
    benchmark::Shutdown();
}
