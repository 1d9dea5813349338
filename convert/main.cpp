// orvane-convert: ZX Spectrum screen files to PNG, from the command line.
#include "CommandLine.h"
#include "Conversion.h"
#include "Plan.h"
#include "ProgressBar.h"
#include "QuotedName.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

// Set by SIGINT, SIGTERM and SIGHUP: no new file is started, the ones under
// way finish, then the program ends as the signal would have ended it.
volatile std::sig_atomic_t stopSignal = 0;
// Cancelled by the same signals, so that finding the files stops too.
files::ListingProgress planning;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int signal)
{
    stopSignal = signal;
    planning.cancelled.store(true, std::memory_order_relaxed);
}

#if defined(_WIN32)
// Ctrl+C and Ctrl+Break in a console.
void CatchStopSignals()
{
    for (const int signal : {SIGINT, SIGBREAK})
        std::signal(signal, OnStopSignal);
}
#else
void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}
#endif

std::string Line(const convert::Failure& failure)
{
    return "orvane-convert: " + convert::QuotedPath(failure.path) + ": " + failure.reason + "\n";
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-convert"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));

    const convert::ParsedCommandLine parsed = convert::ParseCommandLine(convert::ArgumentsKeepingBytes(argc, argv));
    switch (parsed.action) {
    case convert::ParsedCommandLine::Action::Help:
        std::fputs(convert::HelpText().c_str(), stdout);
        return 0;
    case convert::ParsedCommandLine::Action::Version:
        std::fputs(convert::VersionText().c_str(), stdout);
        return 0;
    case convert::ParsedCommandLine::Action::Error:
        std::fprintf(stderr, "orvane-convert: %s\nTry 'orvane-convert --help' for more information.\n",
                     parsed.error.c_str());
        return 2;
    case convert::ParsedCommandLine::Action::Convert:
        break;
    }
    const convert::Options& options = parsed.options;

    CatchStopSignals();
    convert::Plan plan = convert::MakePlan(options.request, &planning);
    if (stopSignal != 0)
        plan.jobs.clear();  // stopped while the files were being found: no folder made, nothing written
    convert::MakeOutputFolders(plan.jobs, plan.failures);
    for (const convert::Failure& failure : plan.failures)
        std::fputs(Line(failure).c_str(), stderr);

    convert::Progress progress;
    progress.stop = stopSignal != 0;  // stopped while the files were being found
    convert::ProgressBar bar(stderr, plan.jobs.size());
    const std::string fewerWorkers = convert::RunJobs(
        plan.jobs, options.settings, options.workers, progress,
        [&bar](const convert::Failure& failure) { bar.Print(Line(failure)); },
        [&] {
            if (stopSignal != 0)
                progress.stop = true;
            bar.Update(progress.done);
        });
    bar.Finish();
    if (!fewerWorkers.empty())
        std::fprintf(stderr, "orvane-convert: fewer workers than asked: %s\n", fewerWorkers.c_str());

    if (stopSignal != 0) {
        std::signal(stopSignal, SIG_DFL);
        std::raise(stopSignal);
    }
    return plan.failures.empty() && progress.failed == 0 ? 0 : 1;
}
