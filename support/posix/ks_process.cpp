// The process's registration on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/error.h"
#include "support/kestovsupport.h"

namespace kestovsupport {

using namespace platform;

namespace {

// Only absolute values are accepted. XDG_STATE_HOME=/data/st gives /data/st/Kestov/Vestrel; a
// relative one falls through to HOME, and with no absolute HOME either the path is empty.
std::filesystem::path stateFolder() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    if (stateHome && *stateHome == '/')
        return std::filesystem::path(stateHome) / "Kestov" / "Vestrel";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return {};
    return std::filesystem::path(home) / ".local" / "state" / "Kestov" / "Vestrel";
}

// Writes text as the whole content of path in one step: into a new file of
// the same folder, renamed over path at the end. A link planted under path
// is replaced, never followed, and a reader never sees half a file.
bool replaceFile(const std::filesystem::path& path, const std::string& text) {
    std::string temporary = path.string() + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    written = close(fd) == 0 && written;
    if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

}  // namespace

Status ksRegisterAppPath(std::int32_t* result) {
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    std::filesystem::path folder = stateFolder();
    if (length <= 0 || folder.empty()) return -kPathNotFound;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !replaceFile(folder / "app-path",
                              std::string(executable, static_cast<std::size_t>(length)) + '\n'))
        return -kPathFileAccessError;
    if (result) *result = 1;
    return 0;
}

}  // namespace kestovsupport
