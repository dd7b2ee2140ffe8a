// Whether a folder's file system matches names without regard to case.
#pragma once

#include <string>

namespace platform {

// True for the folder open as folderFd when its file system matches names
// without regard to case, as Windows volumes do: FAT, exFAT and NTFS (the
// kernel's drivers and their FUSE drivers, told by the mount's type or, for
// a FUSE mount that names no type, by its volume's boot sector), CIFS/SMB
// mounts as smbIgnoresCase tells, and ext4 or F2FS folders with case
// folding on. False everywhere else.
bool namesIgnoreCase(int folderFd);

// Whether a CIFS/SMB mount with these options (as mountinfo lists them)
// matches names without regard to case: its server does (Windows, and Samba
// as shares are usually set up) unless the mount speaks the POSIX or Unix
// extensions ("posix", "unix"), which match case exactly; "nocase" asks for
// case-blind matching whatever else is on.
bool smbIgnoresCase(const std::string& options);

}  // namespace platform
