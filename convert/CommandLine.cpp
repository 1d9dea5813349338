#include "CommandLine.h"

#include "SavedChoices.h"

#include <QCoreApplication>

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <optional>

namespace convert {

namespace {

constexpr int kMaxScale = 16;
constexpr int kMinFit = 4;
constexpr int kMaxFit = 4096;

const QCommandLineOption& OutputOption()
{
    static const QCommandLineOption option(
        {"o", "output"},
        "Write the PNGs into PATH, a folder (made if missing; with --recursive, with the input folders' "
        "layout below it), or, for a single input file, the PNG file itself unless PATH ends in a separator. "
        "Default: beside each input.",
        "PATH");
    return option;
}

const QCommandLineOption& RecursiveOption()
{
    static const QCommandLineOption option({"r", "recursive"},
                                           "Convert the screen files of every folder below each FOLDER too "
                                           "(links to folders are not followed).");
    return option;
}

const QCommandLineOption& ScaleOption()
{
    static const QCommandLineOption option(
        "scale",
        QStringLiteral("Enlarge the picture N times, each of its pixels an N x N square (1 to %1; default 1).")
                     .arg(kMaxScale),
        "N");
    return option;
}

const QCommandLineOption& SizeOption()
{
    static const QCommandLineOption option(
        "size",
        QStringLiteral("Write the largest picture that fits in N x N pixels with square pixels (%1 to %2), "
                       "for thumbnails: N wide, 3/4 N high. Smaller than the layout's own picture, it is smoothed.")
            .arg(kMinFit)
            .arg(kMaxFit),
        "N");
    return option;
}

const QCommandLineOption& ColoursOption()
{
    static const QCommandLineOption option(
        "colours",
        "The colours to write pictures in: plain (the eight colours, each channel 0 or 255, BRIGHT ignored), "
        "spectrum (the machine's own: 0xD7, or 0xFF with BRIGHT) or saved (the choice saved in Orvane's "
        "window). Default: plain. A ULAplus file's own palette replaces these colours; FLASH cells are drawn "
        "unswapped, as in a still picture, unless --flash is given.",
        "C");
    return option;
}

const QCommandLineOption& FormatsOption()
{
    static const QCommandLineOption option(
        "formats",
        "The layouts .scr files are read as: screen (the 6912-byte screen only), all (every .scr layout above; "
        "folders give files of the other endings too) or saved (the choice saved in Orvane's window). Default: "
        "screen.",
        "F");
    return option;
}

const QCommandLineOption& FlashOption()
{
    static const QCommandLineOption option(
        "flash", "With the Spectrum's colours, write a picture with FLASH cells as an animated PNG: the still picture, "
                 "then ink and paper of FLASH cells swapped, 0.32 s each, looping forever (programs that show no "
                 "animation show the first). Only pictures enlarged by a whole number, or not at all, move.");
    return option;
}

const QCommandLineOption& BorderOption()
{
    static const QCommandLineOption option(
        "border", "Frame each picture as the machine shows it: a border an eighth of the picture's width at each "
                  "side and an eighth of its height above and below (320 x 240 for a screen), in the border colour "
                  "a snapshot saved, or else the PAPER most common along the picture's edge.");
    return option;
}

const QCommandLineOption& ScreensOption()
{
    static const QCommandLineOption option(
        "screens",
        "Which screens of a game file to write: first (its first screen, or the one a snapshot shows; the "
        "default) or all (every screen, as NAME-1.png, NAME-2.png, ... in the file's order, a snapshot's shown "
        "screen first).",
        "S");
    return option;
}

const QCommandLineOption& ForceOption()
{
    static const QCommandLineOption option({"f", "force"}, "Replace PNG files that exist already (default: keep them "
                                                           "and report each as a failure).");
    return option;
}

const QCommandLineOption& BestOption()
{
    static const QCommandLineOption option(
        "best", "Write the smallest PNGs, for publishing: compressed at the highest level, with only the colours "
                "used, typically a quarter smaller than by default, in some 60 times the time (milliseconds a "
                "screen). The pictures are the same. Default: fast, for converting large collections.");
    return option;
}

const QCommandLineOption& UpdateOption()
{
    static const QCommandLineOption option(
        {"u", "update"}, "Write only the PNGs that are missing or older than their screen file (replacing those), and "
                         "pass over the others without a word: for converting a growing collection again.");
    return option;
}

const QCommandLineOption& JobsOption()
{
    static const QCommandLineOption option(
        {"j", "jobs"}, "Convert N files at once (default: one per processor core).", "N");
    return option;
}

const QCommandLineOption& HelpOption()
{
    static const QCommandLineOption option({"h", "help"}, "Show this help and exit.");
    return option;
}

const QCommandLineOption& VersionOption()
{
    static const QCommandLineOption option({"v", "version"}, "Show the version and exit.");
    return option;
}

void DescribeTo(QCommandLineParser& parser)
{
    // The kinds of file, from the table every program reads by.
    static const std::string description =
        "Write ZX Spectrum screen files (.scr) as PNG pictures.\n"
        "\n"
        "Each FILE is converted to a PNG named as the file with its .scr ending (in any\n"
        "letter case) replaced by .png (other names get .png added); each FOLDER's\n"
        "files ending in .scr, hidden ones included, likewise. With --formats all,\n"
        "files of every other ending below are screen files too: folders give them,\n"
        "and their endings are replaced by .png in the same way.\n"
        "\n"
        "A file is read by its ending and length, as one of these kinds:\n" +
        screen::KindsText("  ") +
        "Any other file is read as the screen: short ones show what they hold (missing\n"
        "pixels clear, missing colours white on black); bytes past 6912 are ignored.\n"
        "The other .scr kinds are read only with --formats all; files of the other\n"
        "endings always. A +3DOS header (128 bytes) before any of them is skipped.\n"
        "Pictures are the layout's size: 256 x 192, or 512 x 384 for Timex hi-res.\n"
        "\n"
        "Game files (snapshots, tapes, disks and zips of them) give the screen inside:\n"
        "a snapshot the screen on show, the others their first screen (--screens all\n"
        "writes every one). A named game file is always read; folders give game files\n"
        "with --formats all. A game file with no screen is reported as such. Zips are\n"
        "read one level deep: the screen and game files in them, by their endings.\n"
        "\n"
        "Each PNG is written complete under a temporary name first, so a stopped run\n"
        "leaves no partial file. A file that cannot be converted is reported with the\n"
        "reason, and the others are still converted. On a terminal, a progress bar\n"
        "shows on standard error during long runs.";
    parser.setApplicationDescription(QString::fromStdString(description));
    parser.addOptions({OutputOption(), RecursiveOption(), ScaleOption(), SizeOption(), ColoursOption(), FormatsOption(),
                       BorderOption(), ScreensOption(), FlashOption(), ForceOption(), UpdateOption(), BestOption(), JobsOption(), HelpOption(), VersionOption()});
    parser.addPositionalArgument("FILE|FOLDER", "Screen files to convert, and folders whose screen files to convert.",
                                 "FILE|FOLDER...");
}

// A whole number from first to last, or nothing.
std::optional<int> WholeNumber(const QString& text, int first, int last)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < first || value > last)
        return std::nullopt;
    return value;
}

// The value of --colours or --formats: a name screen::Parse takes, or
// "saved", the choice `saved` returns.
template <typename Choice, typename Saved>
bool ParseChoice(const QString& text, Saved saved, Choice& choice)
{
    if (text == QStringLiteral("saved")) {
        choice = saved();
        return true;
    }
    return screen::Parse(text.toStdString(), choice);
}

// An argument as the file system names it: on POSIX its bytes, which
// ArgumentsKeepingBytes kept one to a character.
files::NativeString Bytes(const QString& argument)
{
    return files::FromCommandLine(argument, argument.toLatin1().constData());
}

}  // namespace

#if defined(_WIN32)
// Windows hands programs their arguments as UTF-16, which Qt has read; the
// narrow copies went through the ANSI code page.
QStringList ArgumentsKeepingBytes(int, char**) { return QCoreApplication::arguments(); }
#else
QStringList ArgumentsKeepingBytes(int argc, char** argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLatin1(argv[i]));
    return arguments;
}
#endif

ParsedCommandLine ParseCommandLine(const QStringList& arguments)
{
    ParsedCommandLine parsed;
    QCommandLineParser parser;
    DescribeTo(parser);
    const auto fail = [&parsed](const QString& error) {
        parsed.action = ParsedCommandLine::Action::Error;
        parsed.error = error.toLatin1().toStdString();
        return parsed;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(HelpOption())) {
        parsed.action = ParsedCommandLine::Action::Help;
        return parsed;
    }
    if (parser.isSet(VersionOption())) {
        parsed.action = ParsedCommandLine::Action::Version;
        return parsed;
    }

    Options& options = parsed.options;
    for (const QString& input : parser.positionalArguments())
        options.request.inputs.push_back(Bytes(input));
    if (options.request.inputs.empty())
        return fail("no FILE or FOLDER given");
    if (std::any_of(options.request.inputs.begin(), options.request.inputs.end(),
                    [](const files::NativeString& input) { return input.empty(); }))
        return fail("an empty FILE or FOLDER name");
    if (parser.isSet(OutputOption())) {
        options.request.output = Bytes(parser.value(OutputOption()));
        if (options.request.output->empty())
            return fail("an empty --output");
    }
    options.request.recursive = parser.isSet(RecursiveOption());
    options.settings.replace = parser.isSet(ForceOption());
    options.settings.update = parser.isSet(UpdateOption());
    if (parser.isSet(BestOption()))
        options.settings.level = png::kBestLevel;
    options.settings.flash = parser.isSet(FlashOption());
    options.settings.choices.border = parser.isSet(BorderOption());
    if (parser.isSet(ScreensOption())) {
        const QString screens = parser.value(ScreensOption());
        if (screens != QStringLiteral("first") && screens != QStringLiteral("all"))
            return fail(QStringLiteral("--screens takes first or all, not '%1'").arg(screens));
        options.settings.allScreens = screens == QStringLiteral("all");
    }

    if (parser.isSet(ScaleOption()) && parser.isSet(SizeOption()))
        return fail("--scale and --size cannot be given together");
    if (parser.isSet(ScaleOption())) {
        const std::optional<int> scale = WholeNumber(parser.value(ScaleOption()), 1, kMaxScale);
        if (!scale)
            return fail(QStringLiteral("--scale takes a whole number from 1 to %1, not '%2'")
                            .arg(kMaxScale)
                            .arg(parser.value(ScaleOption())));
        options.settings.sizing.scale = *scale;
    }
    if (parser.isSet(SizeOption())) {
        const std::optional<int> fit = WholeNumber(parser.value(SizeOption()), kMinFit, kMaxFit);
        if (!fit)
            return fail(QStringLiteral("--size takes a whole number from %1 to %2, not '%3'")
                            .arg(kMinFit)
                            .arg(kMaxFit)
                            .arg(parser.value(SizeOption())));
        options.settings.sizing.fit = *fit;
    }
    // The saved choice is read only when asked for, and once.
    std::optional<screen::Choices> saved;
    const auto savedChoices = [&saved] {
        if (!saved)
            saved = screen::SavedChoices();
        return *saved;
    };
    screen::Choices& choices = options.settings.choices;
    if (parser.isSet(ColoursOption()) &&
        !ParseChoice(parser.value(ColoursOption()), [&] { return savedChoices().colours; }, choices.colours))
        return fail(
            QStringLiteral("--colours takes plain, spectrum or saved, not '%1'").arg(parser.value(ColoursOption())));
    if (parser.isSet(FormatsOption()) &&
        !ParseChoice(parser.value(FormatsOption()), [&] { return savedChoices().formats; }, choices.formats))
        return fail(
            QStringLiteral("--formats takes screen, all or saved, not '%1'").arg(parser.value(FormatsOption())));
    options.request.formats = choices.formats;

    options.workers = DefaultWorkerCount();
    if (parser.isSet(JobsOption())) {
        const std::optional<int> jobs = WholeNumber(parser.value(JobsOption()), 1, 1024);
        if (!jobs)
            return fail(QStringLiteral("--jobs takes a whole number from 1 to 1024, not '%1'")
                            .arg(parser.value(JobsOption())));
        options.workers = *jobs;
    }
    parsed.action = ParsedCommandLine::Action::Convert;
    return parsed;
}

std::string HelpText()
{
    QCommandLineParser parser;
    DescribeTo(parser);
    QString text = parser.helpText();
    // Qt names the program as it was started, path and all.
    const qsizetype usageEnd = text.indexOf(QStringLiteral(" [options]"));
    if (text.startsWith(QStringLiteral("Usage: ")) && usageEnd > 0)
        text.replace(7, usageEnd - 7, QStringLiteral("orvane-convert"));
    text += QStringLiteral(
        "\n"
        "Exit status:\n"
        "  0  every file was converted (with --update, or had an up-to-date PNG)\n"
        "  1  some file could not be converted (each is reported on standard error)\n"
        "  2  the command line is wrong\n"
        "\n"
        "Examples:\n"
        "  orvane-convert game.scr\n"
        "         Write game.png beside game.scr.\n"
        "  orvane-convert --scale 3 -o big.png game.scr\n"
        "         Write the screen three times enlarged as big.png.\n"
        "  orvane-convert --recursive -o pictures screens\n"
        "         Convert every screen file below the folder screens into the folder\n"
        "         pictures, keeping the folders' layout.\n"
        "  orvane-convert --update --recursive -o pictures screens\n"
        "         The same again later: convert only the screen files added or changed\n"
        "         since.\n"
        "  orvane-convert --force --size 256 -o thumbnail.png game.scr\n"
        "         Write a 256 x 192 thumbnail, replacing an older one.\n"
        "  orvane-convert --best -o gallery screens\n"
        "         Write the smallest PNGs of the folder screens, for publishing.\n"
        "  orvane-convert --formats all --colours spectrum pictures\n"
        "         Convert the folder pictures' files of every kind above, in the\n"
        "         Spectrum's own colours.\n"
        "  orvane-convert --screens all --border game.tzx\n"
        "         Write every screen saved on the tape game.tzx, framed by its border,\n"
        "         as game-1.png, game-2.png, ...\n");
    return text.toStdString();
}

std::string VersionText() { return "orvane-convert (Orvane) " ORVANE_VERSION "\n"; }

}  // namespace convert
