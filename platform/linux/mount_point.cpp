/*
 * Finds the mount that holds a path or an open descriptor by asking statx for its mount id and
 * looking that id up in the mount table. A path is first made canonical, climbing to an ancestor
 * that exists, and device numbers are compared instead when the id lookup fails. A descriptor has
 * no such fallback. The root stripping at the end builds on the path lookup and edits the caller's
 * buffer in place.
 */
#include "platform/linux/mount_point.h"

#include <fcntl.h>
#include <libmount/libmount.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/system_calls.h"

namespace platform {

namespace {

// The canonical form of the path or of its nearest existing ancestor.
std::optional<std::string> existingRealPath(std::string path) {
    while (true) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved)) return std::string(resolved);
        std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos) return std::nullopt;
        // With "/a/b" missing, "/a" is tried and then "/"; a cut at slash 0 would leave an empty
        // path.
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

// A field libmount read, or "" where the mount has none.
std::string fieldText(const char* field) {
    return field ? field : "";
}

// The mount with this id, as libmount reads it from /proc/self/mountinfo
// (its escapes undone).
std::optional<MountEntry> mountEntryById(std::uint64_t mountId) {
    std::unique_ptr<libmnt_table, decltype(&mnt_unref_table)> table(
        mnt_new_table_from_file("/proc/self/mountinfo"), &mnt_unref_table);
    std::unique_ptr<libmnt_iter, decltype(&mnt_free_iter)> next(mnt_new_iter(MNT_ITER_FORWARD),
                                                                &mnt_free_iter);
    if (!table || !next) return std::nullopt;
    libmnt_fs* mount = nullptr;
    // The entry belongs to the table, so its strings are copied into the result before the table
    // is released.
    while (mnt_table_next_fs(table.get(), next.get(), &mount) == 0) {
        if (static_cast<std::uint64_t>(mnt_fs_get_id(mount)) != mountId) continue;
        return MountEntry{fieldText(mnt_fs_get_target(mount)), fieldText(mnt_fs_get_fstype(mount)),
                          fieldText(mnt_fs_get_source(mount)),
                          fieldText(mnt_fs_get_fs_options(mount))};
    }
    return std::nullopt;
}

std::optional<std::string> mountPointByMountId(std::uint64_t mountId) {
    if (auto entry = mountEntryById(mountId)) return entry->mountPoint;
    return std::nullopt;
}

// For kernels without a mount id: walk up while the device stays the same.
std::string mountPointByDeviceWalk(const std::string& real) {
    struct stat info {};
    if (stat(real.c_str(), &info) != 0) return "/";
    std::string current = real;
    // If "/mnt/usb/a" and "/mnt/usb" share a device and "/mnt" has another, the walk ends at
    // "/mnt/usb".
    while (current != "/") {
        std::size_t slash = current.find_last_of('/');
        std::string parent = slash == 0 ? "/" : current.substr(0, slash);
        struct stat parentInfo {};
        if (stat(parent.c_str(), &parentInfo) != 0 || parentInfo.st_dev != info.st_dev) break;
        current = parent;
    }
    return current;
}

}  // namespace

std::optional<std::string> mountPointOf(const std::string& absolutePath) {
    if (absolutePath.empty() || absolutePath[0] != '/') return std::nullopt;
    std::optional<std::string> real = existingRealPath(absolutePath);
    if (!real) return std::nullopt;
    struct statx info {};
    // statx can succeed without supplying the mount id, so the mask must be checked before the
    // field is used.
    if (statx(AT_FDCWD, real->c_str(), 0, STATX_MNT_ID, &info) == 0 &&
        (info.stx_mask & STATX_MNT_ID)) {
        if (auto mountPoint = mountPointByMountId(info.stx_mnt_id)) return mountPoint;
    }
    return mountPointByDeviceWalk(*real);
}

std::optional<MountEntry> mountEntryOf(int fd) {
    struct statx info {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0 || !(info.stx_mask & STATX_MNT_ID))
        return std::nullopt;
    return mountEntryById(info.stx_mnt_id);
}

std::int32_t PathStripToRootA(char* path) {
    std::string given(path);
    std::optional<std::string> root = mountPointOf(given);
    if (!root) return 0;
    std::string trimmed = given;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (trimmed == *root) return 1;  // the mount point itself comes back unchanged
    // The slash test keeps a root of "/mnt/usb" from matching "/mnt/usb2/x", where usb2 may be a
    // link. For "/mnt/usb/a" the cut falls at index 8.
    if (given.starts_with(*root) && (root->size() == 1 || given[root->size()] == '/')) {
        path[root->size() == 1 ? 1 : root->size()] = '\0';
        return 1;
    }
    // A path through a link need not begin with its root, so the root overwrites it; the buffer
    // must hold kMaxPath characters.
    std::size_t length = std::min(root->size(), kMaxPath - 1);
    std::memcpy(path, root->data(), length);
    path[length] = '\0';
    return 1;
}

}  // namespace platform
