#include "NoDisplayMessage.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

NoDisplayMessage::NoDisplayMessage(const char* program)
{
    program_ = program;
    previous_ = qInstallMessageHandler(Handle);
}

NoDisplayMessage::~NoDisplayMessage()
{
    qInstallMessageHandler(previous_);
    for (const Held& held : held_)
        qt_message_output(held.type, QMessageLogContext(nullptr, 0, nullptr, held.category.c_str()), held.message);
    held_.clear();
}

void NoDisplayMessage::Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const std::string_view category = context.category ? context.category : "";
    if (type == QtFatalMsg) {
        // Qt's own first word on it says why: "could not connect to display :1".
        std::string reason;
        for (const Held& held : held_)
            if (held.category.starts_with("qt.qpa") && reason.empty())
                reason = held.message.trimmed().toStdString();
        if (reason.empty())
            reason = "no window system answered";
        std::fprintf(stderr, "%s: no display found (%s); orvane-convert converts screens without one\n", program_,
                     reason.c_str());
        std::fflush(stderr);
        std::_Exit(1);  // the application is half made: nothing of it to tidy
    }
    if (category.starts_with("qt.qpa")) {
        held_.push_back({type, std::string(category), message});
        return;
    }
    if (previous_)
        previous_(type, context, message);
    else
        qt_message_output(type, context, message);
}
