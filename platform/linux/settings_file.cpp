/*
 * Works out where the settings file lies, reads it whole and picks the path a save should write
 * to. Reading treats anything but a regular file as absent, while choosing a save target raises an
 * error for it.
 */
#include "platform/linux/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/error.h"

namespace platform::on_linux {

namespace {

// Closes the descriptor on every return path; a copy would close it twice.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::string settingsFile(const std::string& company, const std::string& product) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // A relative or empty XDG_CONFIG_HOME is ignored in favour of HOME.
    if (configHome && *configHome == '/') {
        folder = configHome;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : "") + "/.config";
    }
    return folder + "/" + company + "/" + product + ".conf";
}

// Opened without blocking, so a FIFO under the name is seen for what it is.
std::optional<std::string> readRegularFile(const std::string& path) {
    Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat info {};
    // The check is made on the open descriptor, so it concerns the very file that is then read.
    if (file.fd < 0 || fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string text;
    char buffer[65536];
    ssize_t got;
    while ((got = read(file.fd, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        // An error part way discards what was read, so a partial text is never returned.
        if (got < 0) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::string saveTarget(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return path;  // no file yet
    if (!S_ISLNK(info.st_mode)) {
        if (!S_ISREG(info.st_mode)) raiseFailure(kPathFileAccessError);
        return path;
    }
    // Renaming over the link's own name would replace the link, so its final target is returned; a
    // dangling link raises the error.
    std::unique_ptr<char, void (*)(void*)> target(realpath(path.c_str(), nullptr), std::free);
    if (!target || stat(target.get(), &info) != 0 || !S_ISREG(info.st_mode))
        raiseFailure(kPathFileAccessError);
    return target.get();
}

}  // namespace platform::on_linux
