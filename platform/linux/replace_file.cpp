/*
 * Replaces a file by filling a temporary one beside it and renaming that into place; a failure
 * after its creation removes it.
 */
#include "platform/linux/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::on_linux {

bool replaceFile(const std::string& path, const std::string& text, Flush flush) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat old {};
    bool keepMode = lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // mkostemp creates the file with mode 0600, which stays unless a regular file's mode is
    // carried over. A short write counts as failure.
    bool written = (!keepMode || fchmod(fd, old.st_mode & 07777) == 0) &&
                   write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   (flush == Flush::never || fsync(fd) == 0);
    written = close(fd) == 0 && written;
    if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

}  // namespace platform::on_linux
