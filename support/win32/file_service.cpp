// FileService on Windows.
#include "support/file_service.h"

#include "platform/error.h"
#include "platform/win32/win32.h"

namespace support {

using platform::win32::UniqueHandle;

namespace {

// Whether anything at all has the name: a file, a folder, a link of either
// kind (not followed), a device.
bool entryExists(const std::wstring& name) {
    return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES ||
           GetLastError() == ERROR_SHARING_VIOLATION;
}

// Creates a new file under the name, never opening what is already there (a
// file, a folder, a reparse point, or a Unix link that Wine does not show as
// one): any such entry fails with 58 "File already exists". Windows answers
// "access denied" for some of them, a folder among them; an entry under the
// name decides. The folder cannot move meanwhile: the run holds it.
UniqueHandle createNewFile(const std::string& fileName) {
    std::wstring name = platform::win32::toWide(fileName);
    UniqueHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED && entryExists(name))
            platform::raiseFailure(platform::kFileAlreadyExists);
        platform::raiseFailure(platform::win32::errorNumberFromWin32(error));
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        platform::raiseFailure(platform::kPathFileAccessError);
    return file;
}

}  // namespace

void FileService::WriteTextFile(const std::string& fileName, const std::string& text,
                                platform::Bool16 /*flag*/) {
    UniqueHandle file = createNewFile(fileName);
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30)), written = 0;
        if (!WriteFile(file.get(), next, chunk, &written, nullptr))
            platform::win32::raiseLastError();
        // Success with nothing written is a full volume, never tried again.
        if (written == 0) platform::raiseFailure(platform::kDiskFull);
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
