// The mount point of the filesystem that holds a path.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The mount point that holds the absolute path, after resolving symbolic links;
// for a path that does not exist, its nearest existing ancestor decides.
// Nothing for a relative path or when no mount can be found.
std::optional<std::string> mountPointOf(const std::string& absolutePath);

// A mount as /proc/self/mountinfo lists it, read by libmount.
struct MountEntry {
    std::string mountPoint;
    std::string fsType;   // "ext4", "fuse.fusefat", "fuseblk" ...
    std::string source;   // the device or image, as the mount names it
    std::string options;  // the file system's own: "vers=3.1.1,posix,serverino" ...
};

// The mount that holds an open file or folder; nothing when it cannot be told.
std::optional<MountEntry> mountEntryOf(int fd);

}  // namespace platform
