#include "io/files.h"

#include "io/text_input.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// Copies what was just read from the pipe (shortened, unless it is kept
// whole) to the scratch copy.
bool appendToCopy(InputFile& input, const char* bytes, size_t count) {
    const char* copied = bytes;
    size_t length = count;
    if (!input.copyWhole) {
        input.shortened.resize(shortenedCapacity(count));
        length = shortenLongLines(input.shortening, bytes, count, input.shortened.data());
        copied = input.shortened.data();
    }
    // Unbuffered glibc streams may count a failed write as written: the
    // error indicator tells.
    return std::fwrite(copied, 1, length, input.copy) == length && !std::ferror(input.copy);
}

ReadStatus readFromPipe(InputFile& input, char* buffer, size_t capacity, size_t& count) {
    count = std::fread(buffer, 1, capacity, input.file);
    if (count == 0) return std::ferror(input.file) ? ReadStatus::readFailed : ReadStatus::end;
    if (input.reading == InputReading::beyondCopy) input.readBeyondCopy = true;
    if (input.reading == InputReading::recording && !appendToCopy(input, buffer, count)) {
        input.copyFailed = true;
        count = 0;
        return ReadStatus::copyFailed;
    }
    return ReadStatus::ok;
}

ReadStatus readInputFile(void* context, char* buffer, size_t capacity, size_t& count) {
    InputFile& input = *static_cast<InputFile*>(context);
    count = 0;
    if (input.copyFailed) return ReadStatus::copyFailed;
    if (input.reading == InputReading::replaying) {
        count = std::fread(buffer, 1, capacity, input.copy);
        if (count > 0) return ReadStatus::ok;
        if (std::ferror(input.copy)) return ReadStatus::readFailed;
        input.reading = InputReading::beyondCopy;
    }
    return readFromPipe(input, buffer, capacity, count);
}

bool rewindInputFile(void* context) {
    InputFile& input = *static_cast<InputFile*>(context);
    if (input.copy == nullptr) {
        if (std::fseek(input.file, 0, SEEK_SET) != 0) return false;
        std::clearerr(input.file);
        return true;
    }
    // What was read from the pipe after the copy is gone for good.
    if (input.copyFailed || input.readBeyondCopy) return false;
    if (std::fseek(input.copy, 0, SEEK_SET) != 0) return false;
    input.reading = InputReading::replaying;
    return true;
}

FILE* openInput(const char* path, SystemError& error) {
    return std::strcmp(path, "-") == 0 ? openStandardInput(error) : openFile(path, "rb", error);
}

}  // namespace

bool openInputFile(const char* path, InputCopy copy, InputFile& input) {
    input = InputFile{};
    input.file = openInput(path, input.openError);
    if (input.file == nullptr) return false;
    const FileType type = fileTypeOf(input.file);
    if (type == FileType::directory) {
        std::fclose(input.file);
        input.openError = folderIsNoFile();
        return false;
    }
    // TextInput reads in blocks of its own; a second buffer would only copy.
    std::setvbuf(input.file, nullptr, _IONBF, 0);
    if (type == FileType::other && copy != InputCopy::none) {
        input.reading = InputReading::recording;
        input.copyWhole = copy == InputCopy::whole;
        initLineShortening(input.shortening);
        input.copy = createScratchFile(input.copyError);
        if (input.copy == nullptr)
            input.copyFailed = input.copyNotCreated = true;
        else  // unbuffered: a full scratch disk shows at the write that meets it
            std::setvbuf(input.copy, nullptr, _IONBF, 0);
    }
    return true;
}

ByteSource inputFileSource(InputFile& input) {
    return ByteSource{&input, readInputFile, rewindInputFile};
}

void closeInputFile(InputFile& input) {
    if (input.copy != nullptr) std::fclose(input.copy);
    std::fclose(input.file);
}

FILE* openOutputFile(const char* path, SystemError& error) {
    FILE* file = openFile(path, "ab", error);
    if (file == nullptr) return nullptr;
    std::setvbuf(file, nullptr, _IONBF, 0);
    lockForAppending(file);
    // Only with the lock held is the file's length what it was before this
    // run: an interruption from here on cuts it back to that.
    guardOutputFile(file, "Tabelsmid: onderbroken; conv.c is teruggezet\n",
                    "Tabelsmid: onderbroken; conv.c kon niet worden teruggezet\n");
    return file;
}
