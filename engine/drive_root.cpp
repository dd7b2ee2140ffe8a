#include "engine/drive_root.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/system_calls.h"
#include "support/support_library.h"

namespace modMain {

std::string GetDriveRoot(std::string path) {
    // A working copy (path arrives by value).
    std::string working = path;

    // Cut an 8-bit copy to its root in place, then take the buffer back.
    std::vector<char> buffer(std::max(working.size() + 1, platform::kMaxPath), '\0');
    std::copy(working.begin(), working.end(), buffer.begin());
    std::int32_t hasRoot = platform::PathStripToRootA(buffer.data());
    working.assign(buffer.data(), std::max(working.size(), std::strlen(buffer.data())));

    // No root: the path as it came.
    if (hasRoot == 0) return path;

    // The text before the first NUL is the root.
    return support::ksGetStringFromPointerA(working.c_str());
}

}  // namespace modMain
