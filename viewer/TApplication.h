// The application object. Failures end here: event handlers run through
// Run, which catches whatever they throw before it can unwind through Qt and
// shows it to the user in a message box; the program carries on.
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

    // Whether the user named a widget style: "-style NAME" or "-style=NAME"
    // on the command line, or QT_STYLE_OVERRIDE.
    static bool StyleRequested() { return styleRequested_; }

    // An exception that reaches this point has already unwound through Qt,
    // which leaves Qt in no state to show a box or go on: it is reported on
    // the error output and the program ends.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // QApplication takes its own arguments out of argv: they are read first.
    static int& NoteStyleRequest(int& argc, char** argv);
    static inline bool styleRequested_ = false;
};
