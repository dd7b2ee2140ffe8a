#include "support/file_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"

namespace support {

namespace {

void writeAll(int fd, const std::string& text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            close(fd);
            platform::raiseOsError(error);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void FileService::WriteTextFile(const std::string& fileName, const std::string& text,
                                platform::Bool16 /*flag*/) {
    int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) platform::raiseOsError(errno);
    writeAll(fd, text);
    if (fdatasync(fd) != 0) {
        int error = errno;
        close(fd);
        platform::raiseOsError(error);
    }
    if (close(fd) != 0) platform::raiseOsError(errno);
}

FileService& fileService() {
    static FileService instance;
    return instance;
}

}  // namespace support
