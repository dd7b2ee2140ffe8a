// Deletion by wildcard pattern on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/error.h"
#include "platform/linux/folder_entry.h"
#include "platform/linux/name_case.h"
#include "platform/runtime.h"

namespace platform {

namespace {

using Listing = std::unique_ptr<DIR, int (*)(DIR*)>;

// The entry's type from the listing, or from the entry itself where the file
// system leaves it out of the listing; DT_UNKNOWN when neither can tell.
unsigned char entryType(int folderFd, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type;
    struct stat info {};
    if (fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    return S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
}

// One pass over the folder: every matching entry but a folder is unlinked.
// Removing a name touches nothing behind it, so links, FIFOs, sockets and
// device nodes go as files do. Returns the last failure, or kNoError.
std::int32_t removeMatches(DIR* dir, const std::string& pattern, int matchFlags) {
    int folderFd = dirfd(dir);
    std::int32_t lastFailure = kNoError;
    while (true) {
        errno = 0;
        dirent* entry = readdir(dir);
        // The end of the folder, or a failure to read it: files it could not
        // list may be left.
        if (!entry) return errno != 0 ? errorNumberFromErrno(errno) : lastFailure;
        if (fnmatch(pattern.c_str(), entry->d_name, matchFlags) != 0) continue;
        if (entryType(folderFd, *entry) == DT_DIR) continue;  // folders stay
        if (unlinkat(folderFd, entry->d_name, 0) != 0) lastFailure = errorNumberFromErrno(errno);
    }
}

// Whether a matching entry other than a folder is still listed: a file system
// may report a deletion it has only deferred, or not done.
bool matchesLeft(DIR* dir, const std::string& pattern, int matchFlags) {
    rewinddir(dir);
    int folderFd = dirfd(dir);
    while (dirent* entry = readdir(dir))
        if (fnmatch(pattern.c_str(), entry->d_name, matchFlags) == 0 &&
            entryType(folderFd, *entry) != DT_DIR)
            return true;
    return false;
}

}  // namespace

void Kill(const std::string& patternPath) {
    // The folder is the held one when the run holds it (held_folder.h).
    FolderEntry place(patternPath);
    const std::string& pattern = place.name();
    if (pattern.empty()) raiseFailure(kInvalidCall);

    int listing = place.openForListing();
    Listing dir(fdopendir(listing), closedir);
    if (!dir) {
        int error = errno;
        close(listing);
        raiseOsError(error);
    }
    // Names match as the folder's file system matches them.
    int matchFlags = namesIgnoreCase(dirfd(dir.get())) ? FNM_CASEFOLD : 0;
    std::int32_t failure = removeMatches(dir.get(), pattern, matchFlags);
    if (failure == kNoError && matchesLeft(dir.get(), pattern, matchFlags))
        failure = kPathFileAccessError;
    if (failure != kNoError) raiseFailure(failure);
}

}  // namespace platform
