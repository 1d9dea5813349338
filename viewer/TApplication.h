// The application object. It holds the one place where failures end: every
// exception from an event handler is caught here, before it can unwind
// through Qt, and shown to the user in a message box; the program carries on.
#pragma once

#include <QApplication>

#include <exception>
#include <utility>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // The program's application object; the window needs it to be this class.
    static TApplication* Instance()
    {
        auto* application = qobject_cast<TApplication*>(QCoreApplication::instance());
        Q_ASSERT(application);
        return application;
    }

    // Runs a handler; whatever it throws goes to HandleException. Slots run
    // through this, since Qt's signal delivery must not be unwound.
    template <typename Handler>
    void Run(Handler&& handler)
    {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }

    // Shows the failure in a modal box: its message, the application's
    // display name as caption, the critical icon and OK.
    void HandleException(std::exception_ptr failure);

    // The message as the box shows it: with "." appended when its last
    // character sorts after ".".
    static QString MessageBoxText(const QString& message);

    bool notify(QObject* receiver, QEvent* event) override;
};
