// Qt ends a program that finds no display to open a window on with several
// lines of its own and an abort (exit status 134): over ssh or in a script
// that reads like a crash.
#pragma once

#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

// While it lives (around the application's construction), the window
// system's messages are held back; should the window system fail to start,
// the program says so in one line on standard error, naming `program` and
// the reason, and ends with exit status 1. Once it goes, the messages held
// back are passed on.
class NoDisplayMessage {
public:
    explicit NoDisplayMessage(const char* program);
    ~NoDisplayMessage();
    NoDisplayMessage(const NoDisplayMessage&) = delete;
    NoDisplayMessage& operator=(const NoDisplayMessage&) = delete;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    struct Held {
        QtMsgType type;
        std::string category;
        QString message;
    };
    static inline const char* program_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<Held> held_;
};
