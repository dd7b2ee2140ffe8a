// Settings in an INI file of the user's configuration folder,
// $XDG_CONFIG_HOME/<company>/<product>.conf (~/.config/... without it), in the
// form earlier versions stored through Qt. Read only from a regular file (or
// a link to one), so a FIFO or a device there never blocks the start; saved
// through a temporary file renamed over the file, or over the file a link
// leads to, so the link stays.
#include "platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/error.h"
#include "platform/posix/ini_text.h"
#include "platform/posix/replace_file.h"

namespace platform {

namespace {

// A settings file larger than this is no settings file of ours: it reads as
// none, rather than taking the start's memory.
constexpr std::size_t kLargestFile = 1u << 20;

std::string settingsFile(const SettingsKey& where) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (configHome && *configHome == '/') {
        folder = configHome;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : "") + "/.config";
    }
    return folder + "/" + where.company + "/" + where.product + ".conf";
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

// The file's text; nothing when there is no regular file to read. Opened
// without blocking, so a FIFO under the name is seen for what it is.
std::optional<std::string> readRegularFile(const std::string& path) {
    Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat info {};
    if (file.fd < 0 || fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (static_cast<std::size_t>(info.st_size) > kLargestFile) return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(file.fd, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || text.size() + static_cast<std::size_t>(got) > kLargestFile)
            return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Where a save goes: the file itself, or the file a link under its name
// leads to. Raises when something other than a regular file stands there.
std::string saveTarget(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return path;  // no file yet
    if (!S_ISLNK(info.st_mode)) {
        if (!S_ISREG(info.st_mode)) raiseFailure(kPathFileAccessError);
        return path;
    }
    std::unique_ptr<char, void (*)(void*)> target(realpath(path.c_str(), nullptr), std::free);
    if (!target || stat(target.get(), &info) != 0 || !S_ISREG(info.st_mode))
        raiseFailure(kPathFileAccessError);
    return target.get();
}

}  // namespace

SettingValue readSetting(const SettingsKey& where) {
    std::optional<std::string> text = readRegularFile(settingsFile(where));
    if (!text) return std::monostate{};
    std::optional<std::string> value = posix::IniText(*text).value(where.section, where.key);
    if (!value) return std::monostate{};
    return *value;
}

void writeSetting(const SettingsKey& where, const SettingValue& value) {
    std::string path = settingsFile(where);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) raiseFailure(kPathFileAccessError);
    std::string target = saveTarget(path);
    std::optional<std::string> old = readRegularFile(target);
    struct stat info {};
    if (!old && lstat(target.c_str(), &info) == 0) raiseFailure(kPathFileAccessError);
    posix::IniText text(old.value_or(""));
    text.setValue(where.section, where.key, settingValueToText(value));
    if (!posix::replaceFile(target, text.text(), posix::Flush::beforeRename))
        raiseFailure(kPathFileAccessError);
}

}  // namespace platform
