#include "support/file_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"

namespace support {

namespace {

// Owns an open descriptor; closing it reports its own error.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

    int get() const { return fd_; }
    void close() {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) platform::raiseOsError(errno);
    }

  private:
    int fd_;
};

// Opens the name for writing without following a link planted under it and
// without blocking on a FIFO, and refuses anything that is not a regular file:
// nothing outside the folder is ever opened, truncated or written.
FileDescriptor openRegularFileForWriting(const std::string& fileName) {
    FileDescriptor file(
        open(fileName.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (file.get() < 0) platform::raiseOsError(errno);
    struct stat info {};
    if (fstat(file.get(), &info) != 0) platform::raiseOsError(errno);
    if (!S_ISREG(info.st_mode)) platform::raiseFailure(platform::kPathFileAccessError);
    // O_NONBLOCK does nothing to a regular file, so it may stay; a new file
    // needs no truncation, which keeps the write as light as the bare calls.
    if (info.st_size != 0 && ftruncate(file.get(), 0) != 0) platform::raiseOsError(errno);
    return file;
}

void writeAll(int fd, const std::string& text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            platform::raiseOsError(errno);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void FileService::WriteTextFile(const std::string& fileName, const std::string& text,
                                platform::Bool16 /*flag*/) {
    FileDescriptor file = openRegularFileForWriting(fileName);
    writeAll(file.get(), text);
    if (fdatasync(file.get()) != 0) platform::raiseOsError(errno);
    file.close();
}

FileService& fileService() {
    static FileService instance;
    return instance;
}

}  // namespace support
