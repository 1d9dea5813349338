// Orvane: a viewer for ZX Spectrum screen files.
#include "NoDisplayMessage.h"
#include "ParentConsole.h"
#include "SavedChoices.h"
#include "TApplication.h"
#include "Unit1.h"
#include "formats.h"

#include <QCommandLineParser>
#include <QIcon>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

const QCommandLineOption kColoursOption(QStringLiteral("colours"),
                                        QStringLiteral("Show pictures in the plain colours or the Spectrum's own "
                                                       "(bright and flashing) for this run: plain or spectrum."),
                                        QStringLiteral("COLOURS"));
const QCommandLineOption kFormatsOption(QStringLiteral("formats"),
                                        QStringLiteral("Read and list the screen only, or every kind of screen "
                                                       "file below for this run: screen or all."),
                                        QStringLiteral("FORMATS"));

// The positional argument `index` as the process received it, bytes and
// all: Qt's own decoding of it may have lost a name that is not UTF-8.
const char* RawPositionalArgument(int argc, char** argv, int index)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (argument == "--colours" || argument == "--formats")) {
            ++i;  // and its value
            continue;
        }
        if (!optionsEnded && argument.size() > 1 && argument.front() == '-')
            continue;
        if (index-- == 0)
            return argv[i];
    }
    return nullptr;
}

void Describe(QCommandLineParser& parser)
{
    // The kinds of file, from the table every program reads by.
    parser.setApplicationDescription(QString::fromStdString(
        "Shows ZX Spectrum screen files (.scr).\n"
        "With a FOLDER, lists its screen files; with a FILE, lists its folder\n"
        "and shows it. Without either, lists the current folder.\n"
        "\n"
        "Files are read by their ending and length, as one of these kinds:\n" +
        screen::KindsText("  ") +
        "Any other file is read as the screen. The other .scr kinds are read, and\n"
        "files of the other endings listed, with --formats all (or the choice made\n"
        "in the window); a file of another ending is read as its kind under either\n"
        "choice. A +3DOS header (128 bytes) before any of them is skipped."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({kColoursOption, kFormatsOption});
    parser.addPositionalArgument(QStringLiteral("FILE|FOLDER"), QStringLiteral("A screen file to show or a folder to list."),
                                 QStringLiteral("[FILE|FOLDER]"));
}

// Whether the command line asks for the help or the version, which Qt's
// parser answers: -h, -?, --help, -v or --version before "--". (--help-all
// describes the window system's options too, so it starts one.)
bool AsksForHelpOrVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            return false;
        for (const std::string_view option : {"-h", "-?", "--help", "-v", "--version"})
            if (argument == option)
                return true;
    }
    return false;
}

// Prints the help or the version, and ends the program. Neither needs a
// window system, so neither starts one: both work with no display (over
// ssh, in a script) as well as on a desktop.
[[noreturn]] void ShowHelpOrVersion(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    application.setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    // On Windows, Qt's box for a program started without a console takes
    // its caption from this property, which only a GUI application has.
    application.setProperty("applicationDisplayName", QStringLiteral("Orvane"));
    QCommandLineParser parser;
    Describe(parser);
    parser.parse(application.arguments());  // Qt's own options, unknown here, are not the question
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp();
    parser.showVersion();
}

}  // namespace

int main(int argc, char* argv[])
{
    // Options may print (--help, --version, a wrong one): from a console,
    // into it.
    if (std::any_of(argv + 1, argv + argc, [](const char* argument) { return argument[0] == '-'; }))
        UseParentConsole();
    if (AsksForHelpOrVersion(argc, argv))
        ShowHelpOrVersion(argc, argv);
    std::optional<NoDisplayMessage> noDisplay(std::in_place, argv[0]);
    TApplication Application(argc, argv);
    noDisplay.reset();
    Application.setApplicationDisplayName(QStringLiteral("Orvane"));
    Application.setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    Application.setDesktopFileName(QStringLiteral(ORVANE_APP_ID));

    QCommandLineParser parser;
    Describe(parser);
    parser.process(Application);
    const QStringList paths = parser.positionalArguments();
    if (paths.size() > 1) {
        std::fprintf(stderr, "%s: one FILE or FOLDER at most\n\n%s", argv[0], qPrintable(parser.helpText()));
        return 2;
    }
    // Given choices hold for this run; the others are those saved last.
    screen::Choices choices = screen::SavedChoices();
    if (parser.isSet(kColoursOption) && !screen::Parse(parser.value(kColoursOption).toStdString(), choices.colours)) {
        std::fprintf(stderr, "%s: --colours takes plain or spectrum, not '%s'\n", argv[0],
                     qPrintable(parser.value(kColoursOption)));
        return 2;
    }
    if (parser.isSet(kFormatsOption) && !screen::Parse(parser.value(kFormatsOption).toStdString(), choices.formats)) {
        std::fprintf(stderr, "%s: --formats takes screen or all, not '%s'\n", argv[0],
                     qPrintable(parser.value(kFormatsOption)));
        return 2;
    }

    QIcon MAINICON;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        MAINICON.addFile(QStringLiteral(":/MAINICON/%1.png").arg(size));
    Application.setWindowIcon(MAINICON);

    TForm1 Form1(choices);
    Form1.show();
    if (!paths.isEmpty()) {
        const files::NativeString path = files::FromCommandLine(paths.front(), RawPositionalArgument(argc, argv, 0));
        Application.Run([&Form1, &path] { Form1.Open(path); });
    }
    return Application.exec();
}
