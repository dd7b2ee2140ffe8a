// The mount point of the filesystem that holds a path.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The mount point that holds the absolute path, after resolving symbolic links;
// for a path that does not exist, its nearest existing ancestor decides.
// Nothing for a relative path or when no mount can be found.
std::optional<std::string> mountPointOf(const std::string& absolutePath);

}  // namespace platform
