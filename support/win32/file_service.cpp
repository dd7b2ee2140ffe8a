// FileService on Windows.
#include "support/file_service.h"

#include "platform/error.h"
#include "platform/win32/win32.h"

namespace support {

using platform::win32::UniqueHandle;

void FileService::WriteTextFile(const std::string& fileName, const std::string& text,
                                platform::Bool16 /*flag*/) {
    UniqueHandle file(CreateFileW(platform::win32::toWide(fileName).c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) platform::win32::raiseLastError();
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
