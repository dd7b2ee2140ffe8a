// Volumes and folders.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/error.h"
#include "support/kestovsupport.h"

namespace kestovsupport {

using namespace platform;

namespace {

// Space and folder questions are answered from statvfs and stat. Both space functions go through
// volumeOf, which prefers the query kept in this function's static, so setVolumeQuery affects
// every later space call in the process.
VolumeQuery& volumeQuery() {
    static VolumeQuery query;
    return query;
}

Status volumeOf(const std::string* path, struct statvfs* info) {
    if (!path || path->empty()) return -kPathNotFound;
    int outcome = volumeQuery() ? volumeQuery()(path->c_str(), info) : statvfs(path->c_str(), info);
    // A replacement query must report as statvfs does: 0 for success, otherwise the reason left in
    // errno.
    if (outcome != 0) return -errorNumberFromErrno(errno);
    return 0;
}

}  // namespace

void setVolumeQuery(VolumeQuery query) {
    volumeQuery() = std::move(query);
}

// Both factors become doubles before the product, so it cannot wrap as an integer: 2621440 blocks
// of 4096 bytes give 10737418240.
Status ksGetDiskSpaceFree(const std::string* path, double* result) {
    struct statvfs info {};
    if (Status status = volumeOf(path, &info); status < 0) return status;
    if (!result) return -kInvalidCall;
    *result = static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
    return 0;
}

Status ksGetDiskSpaceTotal(const std::string* path, double* result) {
    struct statvfs info {};
    if (Status status = volumeOf(path, &info); status < 0) return status;
    if (!result) return -kInvalidCall;
    *result = static_cast<double>(info.f_blocks) * static_cast<double>(info.f_frsize);
    return 0;
}

Status ksIsDirectoryExist(const std::string* path, Bool16* result) {
    if (!path || !result) return -kInvalidCall;
    // A path that stat cannot examine, for whatever reason, gives kFalse with status 0, not a
    // failure.
    struct stat info {};
    *result = (!path->empty() && stat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) ? kTrue
                                                                                           : kFalse;
    return 0;
}

}  // namespace kestovsupport
