#include "support/file_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/linux/folder_entry.h"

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

// Creates the file exclusively, relative to its folder's descriptor (the
// run's held folder while it is held): whatever already has the name, be it
// a file, a hard or symbolic link, a FIFO, a device, a folder or another
// copy's fill file, fails with EEXIST and is never opened, truncated or
// written.
FileDescriptor createNewFile(const std::string& fileName) {
    platform::FolderEntry place(fileName);
    FileDescriptor file(openat(place.folder(), place.name().c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                               0666));
    if (file.get() < 0) platform::raiseOsError(errno);
    return file;
}

// Writes every byte, as coreutils' full_write does: a short write goes on
// from where it stopped, and a write that makes no progress at all (a FUSE
// volume with direct I/O may answer so) is a full volume, never tried again.
void writeAll(int fd, const std::string& text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            platform::raiseOsError(errno);
        }
        if (written == 0) platform::raiseOsError(ENOSPC);
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void FileService::WriteTextFile(const std::string& fileName, const std::string& text,
                                platform::Bool16 /*flag*/) {
    FileDescriptor file = createNewFile(fileName);
    writeAll(file.get(), text);
    if (fdatasync(file.get()) != 0) platform::raiseOsError(errno);
    file.close();
}

FileService& fileService() {
    static FileService instance;
    return instance;
}

}  // namespace support
