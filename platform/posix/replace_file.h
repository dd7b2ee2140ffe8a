// Writing a small file whole, on POSIX systems.
#pragma once

#include <string>

namespace platform::posix {

// Writes text as the whole content of path in one step: into a new file of
// the same folder, flushed, then renamed over path. A reader never sees half
// a file; a link under path is replaced, never followed; a regular file
// there keeps its permissions. False, with nothing changed, when it cannot.
bool replaceFile(const std::string& path, const std::string& text);

}  // namespace platform::posix
