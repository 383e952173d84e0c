#include "io/messages.h"

#include <cstdarg>
#include <cstdio>

namespace {

const OutputStream* redirectedMessages = nullptr;
bool standardOutputFailed = false;

}  // namespace

std::string formatMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string message;
    if (length > 0) {
        message.resize(static_cast<size_t>(length));
        // vsnprintf writes its NUL into the string's own terminator slot.
        std::vsnprintf(&message[0], message.size() + 1, format, arguments);
    }
    va_end(arguments);
    return message;
}

void writeMessage(const std::string& message) {
    if (redirectedMessages != nullptr)
        writeText(*redirectedMessages, message.data(), message.size());
    else if (std::fwrite(message.data(), 1, message.size(), stdout) != message.size())
        standardOutputFailed = true;
}

bool finishMessages() {
    const bool flushed = std::fflush(stdout) == 0;
    return flushed && !standardOutputFailed && !std::ferror(stdout);
}

void writeErrorLine(const char* text) {
    std::fflush(stdout);  // whatever came before it shows first
    std::fputs(text, stderr);
}

void redirectMessages(const OutputStream* output) { redirectedMessages = output; }
