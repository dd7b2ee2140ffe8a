// FileService on Windows.
#include "support/file_service.h"

#include "platform/error.h"
#include "platform/win32/win32.h"

namespace support {

using platform::win32::UniqueHandle;

namespace {

// Opens the name without following a reparse point (a symbolic link or a
// junction planted under it) and refuses anything that is not a plain disk
// file; only then empties it for the write.
UniqueHandle openPlainFileForWriting(const std::string& fileName) {
    UniqueHandle file(CreateFileW(platform::win32::toWide(fileName).c_str(), GENERIC_WRITE, 0,
                                  nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) platform::win32::raiseLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) platform::win32::raiseLastError();
    bool plainFile = GetFileType(file.get()) == FILE_TYPE_DISK &&
                     !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT |
                                                FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    if (!plainFile) platform::raiseFailure(platform::kPathFileAccessError);
    if (!SetEndOfFile(file.get())) platform::win32::raiseLastError();  // at offset 0: empties it
    return file;
}

}  // namespace

void FileService::WriteTextFile(const std::string& fileName, const std::string& text,
                                platform::Bool16 /*flag*/) {
    UniqueHandle file = openPlainFileForWriting(fileName);
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30)), written = 0;
        if (!WriteFile(file.get(), next, chunk, &written, nullptr) || written == 0)
            platform::win32::raiseLastError();
        next += written;
        left -= written;
    }
    if (!FlushFileBuffers(file.get())) platform::win32::raiseLastError();
    if (!file.reset()) platform::win32::raiseLastError();
}

FileService& fileService() {
    static FileService instance;
    return instance;
}

}  // namespace support
