/*
 * Tells which mount holds a path or an open descriptor. mountPointOf resolves the path, asks statx
 * for the kernel's mount id and looks that id up in /proc/self/mountinfo; when either step yields
 * nothing, it compares device numbers up the parent folders instead. mountEntryOf takes the id
 * from a descriptor and has no such fallback. PathStripToRootA cuts a caller's buffer down to what
 * mountPointOf reports.
 */
#include "platform/posix/mount_point.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/win_api.h"

namespace platform {

namespace {

// The canonical form of the path or of its nearest existing ancestor.
std::optional<std::string> existingRealPath(std::string path) {
    // realpath fails when any component is missing, so each failure drops the last one: with only
    // /mnt present, /mnt/a/b is tried, then /mnt/a, then /mnt.
    while (true) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved)) return std::string(resolved);
        std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos) return std::nullopt;
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

// mountinfo writes space, tab, newline and backslash as \ooo octal escapes.
std::string unescapeMountField(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // "a\040b" becomes "a b", since octal 040 is 32, a space. A backslash without three octal
        // digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            std::string octal = field.substr(i + 1, 3);
            if (octal.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::strtol(octal.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// A mountinfo line: id, parent, devices, root, mount point, options, optional
// fields up to "-", then the file system type, the source and its options.
std::optional<MountEntry> mountEntryById(std::uint64_t mountId) {
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mountinfo, line)) {
        std::istringstream fields(line);
        std::uint64_t id = 0, parent = 0;
        std::string devices, root, mountPoint, field;
        if (!(fields >> id >> parent >> devices >> root >> mountPoint) || id != mountId) continue;
        MountEntry entry{unescapeMountField(mountPoint), {}, {}, {}};
        // The number of optional fields varies and may be zero, so only the "-" tells where the
        // file system type begins.
        while (fields >> field && field != "-") {
        }
        fields >> entry.fsType >> entry.source >> entry.options;
        entry.source = unescapeMountField(entry.source);
        return entry;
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
    // A parent on another device, or one that cannot be examined, makes the current folder the
    // answer; otherwise the walk ends at "/".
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
    if (statx(AT_FDCWD, real->c_str(), 0, STATX_MNT_ID, &info) == 0 &&
        (info.stx_mask & STATX_MNT_ID)) {
        // An id that mountinfo does not list falls through to the device walk.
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
    // The character after the prefix must be a slash, or root /mnt/usb would also match
    // /mnt/usb2/a. Root "/" already ends in its slash, so it needs no such check.
    if (given.starts_with(*root) && (root->size() == 1 || given[root->size()] == '/')) {
        path[root->size() == 1 ? 1 : root->size()] = '\0';
        return 1;
    }
    // The path reached its mount through a link, so the root is no prefix of it and may be longer
    // than the text given: the buffer must have room for up to kMaxPath bytes, terminator
    // included.
    std::size_t length = std::min(root->size(), kMaxPath - 1);
    std::memcpy(path, root->data(), length);
    path[length] = '\0';
    return 1;
}

}  // namespace platform
