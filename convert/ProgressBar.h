// The progress bar on standard error: drawn only on a terminal, and only
// once a run has lasted long enough to need one. Messages print above it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string_view>

namespace convert {

class ProgressBar {
public:
    // Bars are drawn on `stream` when it is a terminal.
    ProgressBar(std::FILE* stream, std::size_t total);
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // `done` of the total are finished; drawn if the run has lasted kDelay.
    void Update(std::size_t done);
    // One line of text (ending in a newline), the bar redrawn below it.
    void Print(std::string_view line);
    // Erases the bar.
    void Finish();

    static constexpr std::chrono::milliseconds kDelay{500};

private:
    void Draw();
    void Erase();

    std::FILE* stream_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
};

}  // namespace convert
