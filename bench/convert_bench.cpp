// orvane-convert's throughput on a folder of 10,000 screens, beside a
// baseline in the same run:
//   baseline    - reads each file and writes an already-decoded picture as
//                 PNG, with the same encoder, settings and whole-file write
//   convert/N   - the converter's own work (listing, planning, reading,
//                 decoding, PNG, writing) on N workers
//   encode_only/N - PNG encoding alone on N threads: how much a second
//                 core gives on this machine in this run
//   encode/L    - one picture as PNG at zlib level L, with its size, the
//                 measurement behind the level chosen
// After the run it prints convert/1 over baseline (goal <= 1.15), the
// throughput of 2 workers over 1 (goal >= 1.7) and their CPU time over 1's.
#include "Conversion.h"
#include "Picture.h"
#include "Plan.h"
#include "RatioReporter.h"
#include "files.h"
#include "screen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <random>
#include <string>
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

struct Workspace {
    QTemporaryDir folder;
    files::NativeString input, output;
    std::vector<files::NativeString> inputs, outputs;
    std::vector<QImage> pictures;  // decoded, for the baseline

    Workspace()
        : input(files::FromText(folder.filePath("in"))), output(files::FromText(folder.filePath("out")))
    {
        QDir(folder.path()).mkdir("in");
        std::vector<QByteArray> screens;
        for (unsigned i = 0; i < kDistinctScreens; ++i) {
            screens.push_back(ArtScreen(i));
            pictures.push_back(convert::Picture(screens.back(), "scr", {}, {}));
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
            const QByteArray png = convert::EncodePng(work.pictures[i % kDistinctScreens]);
            if (!files::WriteWhole(work.outputs[i], png, false))
                std::abort();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void convert_folder(benchmark::State& state)
{
    const Workspace& work = Files();
    const int workers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        work.EmptyOutput();
        state.ResumeTiming();
        convert::Request request{{work.input}, work.output, false};
        convert::Plan plan = convert::MakePlan(request);
        convert::MakeOutputFolders(plan.jobs, plan.failures);
        convert::Progress progress;
        convert::RunJobs(plan.jobs, {}, workers, progress, [](const convert::Failure&) { std::abort(); });
        if (plan.jobs.size() != kFiles || progress.done != kFiles)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// The machine's own room for two workers in this run: the PNG encoding of
// 2,000 ready pictures, no files, on N threads. On a machine whose cores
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
                benchmark::DoNotOptimize(convert::EncodePng(work.pictures[i % kDistinctScreens]).size());
        };
        std::vector<std::jthread> workers;
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back(encode);
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}

void encode(benchmark::State& state)
{
    const Workspace& work = Files();
    const int level = static_cast<int>(state.range(0));
    std::size_t bytes = 0, pictures = 0;
    for (auto _ : state) {
        const QByteArray png = convert::EncodePng(work.pictures[pictures % kDistinctScreens], level);
        bytes += static_cast<std::size_t>(png.size());
        ++pictures;
    }
    state.counters["png_bytes"] = static_cast<double>(bytes) / static_cast<double>(pictures);
}

}  // namespace

// Whole runs, timed by the clock; CPU time is the whole process's, all
// workers included.
void WholeRuns(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK(baseline)->Apply(WholeRuns);
BENCHMARK(convert_folder)->Name("convert")->Arg(1)->Arg(2)->Apply(WholeRuns);
BENCHMARK(encode_only)->Arg(1)->Arg(2)->Apply(WholeRuns);
BENCHMARK(encode)->DenseRange(1, 9)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("convert/1 over baseline: %.2fx (goal <= 1.15x)\n", reporter.Ratio("convert/1", "baseline"));
    const double twoOverOne = reporter.Ratio("convert/2", "convert/1");
    std::printf("throughput of 2 workers over 1: %.2fx (goal >= 1.7x; bounded by the cores free during the run)\n",
                twoOverOne > 0 ? 1 / twoOverOne : 0.0);
    // Near 1: the second worker adds no work of its own (no contention), so
    // throughput grows with the cores the machine gives.
    std::printf("CPU time of 2 workers over 1: %.2fx\n", reporter.CpuRatio("convert/2", "convert/1"));
    const double encodeTwoOverOne = reporter.Ratio("encode_only/2", "encode_only/1");
    std::printf("the machine's room in this run, PNG encoding alone on 2 threads over 1: %.2fx\n",
                encodeTwoOverOne > 0 ? 1 / encodeTwoOverOne : 0.0);
    std::printf("PNG: zlib level %d, palette pictures with no filter (see encode/L for the measurement)\n",
                convert::kPngCompressionLevel);
    benchmark::Shutdown();
}
