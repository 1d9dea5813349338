// The file type Qt gives each named file, one a line, as KDE's file
// managers ask for it: by name and content.
// Usage: qt_mime_type FILE...
#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QMimeDatabase database;
    for (const QString& path : QCoreApplication::arguments().mid(1))
        std::printf("%s\n", qPrintable(database.mimeTypeForFile(path).name()));
    return 0;
}
