// Volumes and folders on Windows.
#include "platform/error.h"
#include "platform/win32/win32.h"
#include "support/kestovsupport.h"
#include "support/win32/volume_root.h"

namespace kestovsupport {

using namespace platform;

// "C:\Data" becomes "C:\Data\", while "C:/" stays as it is. An empty path stays empty, as a lone
// backslash would name the root of the current drive.
std::wstring volumeRootOf(const std::string& path) {
    std::wstring root = win32::toWide(path);
    if (!root.empty() && root.back() != L'\\' && root.back() != L'/') root += L'\\';
    return root;
}

namespace {

// Either output may be null, which is how the two callers below ask for just the figure they need.
Status spaceOf(const std::string* path, double* free, double* total) {
    if (!path || path->empty()) return -kPathNotFound;
    std::wstring root = volumeRootOf(*path);
    ULARGE_INTEGER available{}, size{}, unused{};
    // The first figure is the space available to the calling user, which a quota can make smaller
    // than the volume's whole free space. That whole is received in unused and dropped.
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &size, &unused))
        return -win32::errorNumberFromWin32(GetLastError());
    if (free) *free = static_cast<double>(available.QuadPart);
    if (total) *total = static_cast<double>(size.QuadPart);
    return 0;
}

}  // namespace

void setVolumeQuery(VolumeQuery) {}  // the seam serves the POSIX form only

Status ksGetDiskSpaceFree(const std::string* path, double* result) {
    if (!result) return -kInvalidCall;
    return spaceOf(path, result, nullptr);
}

Status ksGetDiskSpaceTotal(const std::string* path, double* result) {
    if (!result) return -kInvalidCall;
    return spaceOf(path, nullptr, result);
}

Status ksIsDirectoryExist(const std::string* path, Bool16* result) {
    if (!path || !result) return -kInvalidCall;
    // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit among them, so it must be
    // ruled out before that bit is tested.
    DWORD attributes =
        path->empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(win32::toWide(*path).c_str());
    *result = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                  ? kTrue
                  : kFalse;
    return 0;
}

}  // namespace kestovsupport
