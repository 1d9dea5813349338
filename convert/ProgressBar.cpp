#include "ProgressBar.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <string>

namespace convert {

namespace {

constexpr std::size_t kBarWidth = 40;

bool IsTerminal(std::FILE* stream)
{
#if defined(_WIN32)
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) == 1;
#endif
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* stream, std::size_t total)
    : stream_(stream), total_(total), terminal_(IsTerminal(stream))
{
}

void ProgressBar::Update(std::size_t done)
{
    const std::lock_guard lock(mutex_);
    const bool changed = done != done_;
    done_ = done;
    if (terminal_ && (shown_ ? changed : std::chrono::steady_clock::now() - start_ >= kDelay))
        Draw();
}

void ProgressBar::Print(std::string_view line)
{
    const std::lock_guard lock(mutex_);
    const bool wasShown = shown_;
    Erase();
    std::fwrite(line.data(), 1, line.size(), stream_);
    if (wasShown)
        Draw();
    std::fflush(stream_);
}

void ProgressBar::Finish()
{
    const std::lock_guard lock(mutex_);
    Erase();
}

void ProgressBar::Draw()
{
    const std::size_t filled = total_ == 0 ? kBarWidth : done_ * kBarWidth / total_;
    std::string bar = "\r[";
    bar.append(filled, '#').append(kBarWidth - filled, ' ');
    bar += "] " + std::to_string(done_) + "/" + std::to_string(total_);
    std::fputs(bar.c_str(), stream_);
    std::fflush(stream_);
    shown_ = true;
}

void ProgressBar::Erase()
{
    if (!shown_)
        return;
    std::fputs("\r\033[K", stream_);  // to the line's start, and clear it
    std::fflush(stream_);
    shown_ = false;
}

}  // namespace convert
