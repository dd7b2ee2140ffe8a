// Deletion by wildcard pattern on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/error.h"
#include "platform/held_folder.h"
#include "platform/name_case.h"
#include "platform/runtime.h"

namespace platform {

void Kill(const std::string& patternPath) {
    // The folder is the held one when the run holds it (held_folder.h).
    FolderEntry place(patternPath);
    const std::string& pattern = place.name();
    if (pattern.empty()) raiseFailure(kInvalidCall);

    int listing = place.openForListing();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listing), closedir);
    if (!dir) {
        int error = errno;
        close(listing);
        raiseOsError(error);
    }
    int folderFd = dirfd(dir.get());
    // Names match as the folder's file system matches them.
    int matchFlags = namesIgnoreCase(folderFd) ? FNM_CASEFOLD : 0;
    std::int32_t lastFailure = kNoError;
    while (true) {
        errno = 0;
        dirent* entry = readdir(dir.get());
        if (!entry) {
            // The end of the folder, or a failure to read it: files it could
            // not list may be left.
            if (errno != 0) lastFailure = errorNumberFromErrno(errno);
            break;
        }
        if (fnmatch(pattern.c_str(), entry->d_name, matchFlags) != 0) continue;
        struct stat info {};
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            lastFailure = errorNumberFromErrno(errno);
            continue;
        }
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) continue;
        if (unlinkat(folderFd, entry->d_name, 0) != 0)
            lastFailure = errorNumberFromErrno(errno);
        else if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            // A file system may report a deletion it has only deferred (or
            // not done): a name still there is not deleted.
            lastFailure = kPathFileAccessError;
    }
    if (lastFailure != kNoError) raiseFailure(lastFailure);
}

}  // namespace platform
