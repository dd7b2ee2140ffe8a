// Whether a folder's file system matches names without regard to case.
#pragma once

namespace platform {

// True for the folder open as folderFd when its file system matches names
// without regard to case, as Windows volumes do: FAT, exFAT and NTFS (the
// kernel's drivers and their FUSE drivers, told by the mount's type or, for
// a FUSE mount that names no type, by its volume's boot sector), CIFS/SMB
// mounts (their servers ignore case), and ext4 or
// F2FS folders with case folding on. False everywhere else.
bool namesIgnoreCase(int folderFd);

}  // namespace platform
