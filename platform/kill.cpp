// Deletion by wildcard pattern on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/error.h"
#include "platform/name_case.h"
#include "platform/runtime.h"

namespace platform {

void Kill(const std::string& patternPath) {
    std::size_t slash = patternPath.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".")
                         : slash == 0               ? std::string("/")
                                                    : patternPath.substr(0, slash);
    std::string pattern = slash == std::string::npos ? patternPath : patternPath.substr(slash + 1);
    if (pattern.empty()) raiseFailure(kInvalidCall);

    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) raiseOsError(errno);
    int folderFd = dirfd(dir.get());
    // Names match as the folder's file system matches them.
    int matchFlags = namesIgnoreCase(folderFd) ? FNM_CASEFOLD : 0;
    int lastError = 0;
    while (true) {
        errno = 0;
        dirent* entry = readdir(dir.get());
        if (!entry) {
            // The end of the folder, or a failure to read it: files it could
            // not list may be left.
            if (errno != 0) lastError = errno;
            break;
        }
        if (fnmatch(pattern.c_str(), entry->d_name, matchFlags) != 0) continue;
        struct stat info {};
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            lastError = errno;
            continue;
        }
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) continue;
        if (unlinkat(folderFd, entry->d_name, 0) != 0) lastError = errno;
    }
    if (lastError != 0) raiseOsError(lastError);
}

}  // namespace platform
