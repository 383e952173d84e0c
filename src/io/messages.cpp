#include "io/messages.h"

#include <cstdarg>
#include <cstdio>

namespace {

const OutputStream* redirectedMessages = nullptr;
bool standardOutputFailed = false;
MessageForm chosenForm = MessageForm::classic;

const char* severityWord(Severity severity) {
    return severity == Severity::warning ? "warning" : "error";
}

std::string composeClassic(const Diagnostic& d) {
    if (d.line > 0) return formatMessage("%s (%lld) : %s\n", d.file, d.line, d.text.c_str());
    if (!d.standsAlone) return formatMessage("%s : %s\n", d.file, d.text.c_str());
    return formatMessage("%s%s\n", d.severity == Severity::warning ? "Waarschuwing: " : "",
                         d.text.c_str());
}

// As GCC and the tools that read its messages write them.
std::string composeGnu(const Diagnostic& d) {
    if (d.line > 0)
        return formatMessage("%s:%lld: %s: %s\n", d.file, d.line, severityWord(d.severity),
                             d.text.c_str());
    return formatMessage("%s: %s: %s\n", d.file, severityWord(d.severity), d.text.c_str());
}

// MSBuild's canonical form, which Visual Studio's error list reads.
std::string composeMsvc(const Diagnostic& d) {
    const int code = static_cast<int>(d.code);
    if (d.line > 0)
        return formatMessage("%s(%lld): %s TS%03d: %s\n", d.file, d.line, severityWord(d.severity),
                             code, d.text.c_str());
    return formatMessage("%s : %s TS%03d: %s\n", d.file, severityWord(d.severity), code,
                         d.text.c_str());
}

}  // namespace

Diagnostic lineDiagnostic(const char* file, long long line, MessageCode code, std::string text) {
    return Diagnostic{file, line, Severity::error, code, std::move(text), false};
}

Diagnostic fileDiagnostic(const char* file, MessageCode code, std::string text) {
    return Diagnostic{file, 0, Severity::error, code, std::move(text), false};
}

Diagnostic sentenceDiagnostic(const char* file, MessageCode code, std::string text,
                              Severity severity) {
    return Diagnostic{file, 0, severity, code, std::move(text), true};
}

void setMessageForm(MessageForm form) { chosenForm = form; }

std::string composeDiagnostic(const Diagnostic& diagnostic) {
    switch (chosenForm) {
    case MessageForm::gnu: return composeGnu(diagnostic);
    case MessageForm::msvc: return composeMsvc(diagnostic);
    case MessageForm::classic: break;
    }
    return composeClassic(diagnostic);
}

void reportDiagnostic(const Diagnostic& diagnostic) { writeMessage(composeDiagnostic(diagnostic)); }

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
