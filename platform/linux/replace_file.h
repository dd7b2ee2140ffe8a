// Writing a small file whole, on POSIX systems.
#pragma once

#include <string>

namespace platform::on_linux {

// Whether the new content reaches the disk before it takes the old one's
// place: what the user stored is; what is written anew at every start need
// not cost that start a flush.
enum class Flush { beforeRename, never };

// Writes text as the whole content of path in one step: into a new file of
// the same folder, then renamed over path. A reader never sees half a file;
// a link under path is replaced, never followed; a regular file there keeps
// its permissions. False, with nothing changed, when it cannot.
bool replaceFile(const std::string& path, const std::string& text, Flush flush);

}  // namespace platform::on_linux
