// The root of a folder's volume.
#pragma once

#include <string>

namespace modMain {

// The root of path's volume: on Linux the mount point of the filesystem that
// holds the folder ("/media/usb" for "/media/usb/a/b"). A mount point given as
// the folder, and a path without a root (a relative one), come back unchanged.
// path itself is never changed.
std::string GetDriveRoot(std::string path);

}  // namespace modMain
