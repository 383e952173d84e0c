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

// The parts of a message are joined by appending: composing one is
// then a matter of copies, which counts where a check reports a finding on
// nearly every line of a large header.
std::string& operator<<(std::string& out, const char* text) { return out.append(text); }
std::string& operator<<(std::string& out, const std::string& text) { return out.append(text); }
std::string& operator<<(std::string& out, long long number) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    unsigned long long value = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                          : static_cast<unsigned long long>(number);
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (number < 0) *--p = '-';
    return out.append(p, static_cast<size_t>(end - p));
}

std::string composeClassic(const Diagnostic& d) {
    std::string out;
    out.reserve(d.text.size() + 64);
    if (d.line > 0)
        out << d.file << " (" << d.line << ") : ";
    else if (!d.standsAlone)
        out << d.file << " : ";
    if (d.severity == Severity::warning) out << "Waarschuwing: ";
    return out << d.text << "\n";
}

// As GCC and the tools that read its messages write them.
std::string composeGnu(const Diagnostic& d) {
    std::string out;
    out.reserve(d.text.size() + 64);
    out << d.file;
    if (d.line > 0) out << ":" << d.line;
    return out << ": " << severityWord(d.severity) << ": " << d.text << "\n";
}

// MSBuild's canonical form, which Visual Studio's error list reads.
std::string composeMsvc(const Diagnostic& d) {
    std::string out;
    out.reserve(d.text.size() + 64);
    out << d.file;
    if (d.line > 0)
        out << "(" << d.line << "): ";
    else
        out << " : ";
    return out << severityWord(d.severity) << " TS" << static_cast<long long>(d.code) << ": "
               << d.text << "\n";
}

}  // namespace

Diagnostic lineDiagnostic(const char* file, long long line, int code, std::string text,
                          Severity severity) {
    return Diagnostic{file, line, severity, code, std::move(text), false};
}

Diagnostic fileDiagnostic(const char* file, int code, std::string text, Severity severity) {
    return Diagnostic{file, 0, severity, code, std::move(text), false};
}

Diagnostic sentenceDiagnostic(const char* file, int code, std::string text, Severity severity) {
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
    // Nearly every message fits the buffer and is formatted once; a longer
    // one (a long file name) is measured, then formatted in full.
    char buffer[256];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, measuring);
    va_end(measuring);
    std::string message;
    if (length > 0 && static_cast<size_t>(length) < sizeof buffer) {
        message.assign(buffer, static_cast<size_t>(length));
    } else if (length > 0) {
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
