// The root a Windows space query is asked for.
#pragma once

#include <string>

namespace kestovsupport {

// path with a trailing backslash added unless it ends in one (or in a
// slash): GetDiskFreeSpaceExW takes a UNC root ("\\server\share") only with
// its trailing backslash.
std::wstring volumeRootOf(const std::string& path);

}  // namespace kestovsupport
