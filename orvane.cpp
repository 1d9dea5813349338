// Orvane: a viewer for ZX Spectrum screen files.
#include "TApplication.h"
#include "Unit1.h"

#include <QIcon>

int main(int argc, char* argv[])
{
    TApplication Application(argc, argv);
    Application.setApplicationDisplayName(QStringLiteral("Orvane"));
    Application.setDesktopFileName(QStringLiteral(ORVANE_APP_ID));

    QIcon MAINICON;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        MAINICON.addFile(QStringLiteral(":/MAINICON/%1.png").arg(size));
    Application.setWindowIcon(MAINICON);

    TForm1 Form1;
    Form1.show();
    return Application.exec();
}
