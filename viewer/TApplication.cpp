#include "TApplication.h"

#include <QMessageBox>

#include <string_view>

namespace {

QString MessageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

// Qt's own reading of its style argument: one leading "-" or "--".
bool NamesAStyle(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--"))
            argument.remove_prefix(1);
        if (argument.starts_with("-style=") || (argument == "-style" && i + 1 < argc))
            return true;
    }
    return false;
}

}  // namespace

int& TApplication::NoteStyleRequest(int& argc, char** argv)
{
    styleRequested_ = NamesAStyle(argc, argv) || !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
    return argc;
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(NoteStyleRequest(argc, argv), argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        qFatal("%s: an event handler failed: %s", qPrintable(applicationName()),
               qPrintable(MessageOf(std::current_exception())));
    }
}

void TApplication::HandleException(std::exception_ptr failure)
{
    QMessageBox box(QMessageBox::Critical, applicationDisplayName(), MessageBoxText(MessageOf(failure)),
                    QMessageBox::Ok, activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString TApplication::MessageBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
