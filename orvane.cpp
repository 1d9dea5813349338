// Orvane: a viewer for ZX Spectrum screen files.
#include "TApplication.h"
#include "Unit1.h"

#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>
#include <string_view>

namespace {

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
        if (!optionsEnded && argument.size() > 1 && argument.front() == '-')
            continue;
        if (index-- == 0)
            return argv[i];
    }
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[])
{
    TApplication Application(argc, argv);
    Application.setApplicationDisplayName(QStringLiteral("Orvane"));
    Application.setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    Application.setDesktopFileName(QStringLiteral(ORVANE_APP_ID));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows ZX Spectrum screen files (.scr).\n"
        "With a FOLDER, lists its screen files; with a FILE, lists its folder\n"
        "and shows it. Without either, lists the current folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE|FOLDER"), QStringLiteral("A screen file to show or a folder to list."),
                                 QStringLiteral("[FILE|FOLDER]"));
    parser.process(Application);
    const QStringList paths = parser.positionalArguments();
    if (paths.size() > 1) {
        std::fprintf(stderr, "%s: one FILE or FOLDER at most\n\n%s", argv[0], qPrintable(parser.helpText()));
        return 2;
    }

    QIcon MAINICON;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        MAINICON.addFile(QStringLiteral(":/MAINICON/%1.png").arg(size));
    Application.setWindowIcon(MAINICON);

    TForm1 Form1;
    Form1.show();
    if (!paths.isEmpty()) {
        const files::NativeString path = files::FromCommandLine(paths.front(), RawPositionalArgument(argc, argv, 0));
        Application.Run([&Form1, &path] { Form1.Open(path); });
    }
    return Application.exec();
}
