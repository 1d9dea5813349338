// Converting screen files to PNG on several threads at once.
#pragma once

#include "Picture.h"
#include "Plan.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace convert {

struct Settings {
    screen::Choices choices;  // how each file is read and coloured
    Sizing sizing;
    bool replace = false;  // --force: an existing PNG is replaced
    bool update = false;  // --update: only PNGs missing or older than their screen file are written
    bool flash = false;  // --flash: FLASH cells swap in an animated PNG
    bool allScreens = false;  // --screens all: every screen of a game file, NAME-1.png, NAME-2.png, ...
    int level = png::kDefaultLevel;  // the PNGs' deflate level: --best takes the highest
};

// The PNG of a game file's screen `number` (from 1) under --screens all:
// `output` with "-NUMBER" before its ending.
files::NativeString NumberedOutput(files::NativeView output, std::size_t number);

// Reads, decodes and writes one job's PNG; a listed job that is a folder
// writes nothing. Throws the file layer's errors;
// an existing PNG kept without `replace` throws EOutputExists. It runs on
// worker threads and uses none of Qt's image plugins: looked up on a worker,
// they leave that thread a regular-expression stack that MinGW's Qt frees
// wrongly when the thread ends.
void ConvertOne(const Job& job, const Settings& settings);

class EOutputExists : public std::runtime_error {
public:
    EOutputExists() : std::runtime_error("already exists; --force replaces it") {}
};

// What went wrong with a job: the name of the file concerned, and why.
Failure Describe(const Job& job, const std::exception& error);

// Shared between the workers and whoever watches them.
struct Progress {
    std::atomic<std::size_t> done{0};  // jobs finished, failed ones included
    std::atomic<std::size_t> failed{0};
    std::atomic<bool> stop{false};  // no new job is started once set
};

// Runs `jobs` on `workers` threads, each taking the next job not yet taken,
// and returns when all have finished or, after `progress.stop`, those
// started. `onFailure` is called, from any worker but one at a time, for
// each failed job; `onTick`, from the calling thread, every kTickInterval
// while they run. When the system starts fewer threads (none: the calling
// thread does the work, ticking after each job), returns its reason;
// otherwise nothing.
inline constexpr std::chrono::milliseconds kTickInterval{100};
std::string RunJobs(const std::vector<Job>& jobs, const Settings& settings, int workers, Progress& progress,
             const std::function<void(const Failure&)>& onFailure, const std::function<void()>& onTick = {});

// One worker per processor core.
int DefaultWorkerCount();

// Each worker holds one picture and its PNG at a time: this much memory in
// all for them, whatever -j and --scale ask.
inline constexpr std::size_t kWorkersMemory = std::size_t{192} << 20;

// `workers`, or fewer when that many would hold more than kWorkersMemory
// with the largest pictures `settings` can make; at least one.
int WorkersWithinMemory(int workers, const Settings& settings);

}  // namespace convert
