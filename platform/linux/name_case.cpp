/*
 * Decides from an open folder whether its file system ignores case in names, starting from the
 * type fstatfs reports. Some types are settled by the mount's options, ext4 and F2FS by a flag on
 * the folder, and FUSE by the mount's type name or else its volume's first sector. A type not
 * listed, or a failed fstatfs, counts as matching case exactly.
 */
#include "platform/linux/name_case.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/linux/mount_point.h"

namespace platform {

namespace {

// statfs's f_type of the file systems in question.
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kNtfsMagic = 0x5346544e;  // ntfs3 and the old ntfs driver
constexpr long kExt4Magic = 0xEF53;
constexpr long kF2fsMagic = 0xF2F52010;
constexpr long kFuseMagic = 0x65735546;
// CIFS/SMB mounts front Windows and Samba servers.
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;
constexpr unsigned kCasefoldFlag = 0x40000000;  // FS_CASEFOLD_FL

bool isWindowsFuseType(const std::string& fsType) {
    std::size_t dot = fsType.find('.');
    if (dot == std::string::npos) return false;
    // "fuse.exfat-fuse" gives "exfat-fuse", which is listed; "fuseblk" has no dot, so the boot
    // sector has to decide.
    std::string subtype = fsType.substr(dot + 1);
    for (const char* known : {"fusefat", "vfat", "fat", "msdos", "exfat", "exfat-fuse", "ntfs",
                              "ntfs-3g", "lowntfs-3g", "ntfs3"})
        if (subtype == known) return true;
    return false;
}

// A FUSE mount that names no type: its volume's boot sector tells, where the
// source can be read.
bool windowsBootSector(const std::string& source) {
    // O_NONBLOCK keeps a FIFO named as the source from holding up the open.
    int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    std::array<char, 512> sector{};
    ssize_t got = pread(fd, sector.data(), sector.size(), 0);
    close(fd);
    if (got < static_cast<ssize_t>(sector.size())) return false;
    auto at = [&](std::size_t offset, const char* text) {
        return std::memcmp(sector.data() + offset, text, std::strlen(text)) == 0;
    };
    // The FAT type text stands at 54 on FAT12 and FAT16 volumes, hence the shared "FAT1", and at
    // 82 on FAT32.
    return at(3, "EXFAT   ") || at(3, "NTFS    ") || at(54, "FAT1") || at(82, "FAT32");
}

// Case folding is set folder by folder on these file systems, so the folder itself is asked; a
// failed ioctl means no folding.
bool caseFolded(int folderFd) {
    unsigned flags = 0;
    return ioctl(folderFd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & kCasefoldFlag);
}

bool fuseNamesIgnoreCase(int folderFd) {
    std::optional<MountEntry> mount = mountEntryOf(folderFd);
    if (!mount) return false;
    return isWindowsFuseType(mount->fsType) || windowsBootSector(mount->source);
}

}  // namespace

bool smbIgnoresCase(const std::string& options) {
    bool exactCase = false, noCase = false;
    std::size_t start = 0;
    // Options are compared whole, so "nounix" does not count as "unix". "vers=3.1.1,posix" yields
    // false, adding "nocase" makes it true, and an empty list yields true.
    while (start <= options.size()) {
        std::size_t end = options.find(',', start);
        if (end == std::string::npos) end = options.size();
        std::string option = options.substr(start, end - start);
        exactCase = exactCase || option == "posix" || option == "unix";
        noCase = noCase || option == "nocase" || option == "ignorecase";
        start = end + 1;
    }
    return noCase || !exactCase;
}

bool namesIgnoreCase(int folderFd) {
    struct statfs info {};
    if (fstatfs(folderFd, &info) != 0) return false;
    switch (static_cast<long>(info.f_type)) {
        case kMsdosMagic:
        case kExfatMagic:
        case kNtfsMagic:
        case kCifsMagic:
        case kSmb2Magic: {
            std::optional<MountEntry> mount = mountEntryOf(folderFd);
            // A mount that cannot be looked up counts as ignoring case here, whereas on FUSE it
            // counts as exact.
            return !mount || smbIgnoresCase(mount->options);
        }
        case kExt4Magic:
        case kF2fsMagic:
            return caseFolded(folderFd);
        case kFuseMagic:
            return fuseNamesIgnoreCase(folderFd);
        default:
            return false;
    }
}

}  // namespace platform
