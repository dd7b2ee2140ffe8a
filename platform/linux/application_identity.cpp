#include <unistd.h>

#include <climits>
#include <string>

#include "platform/application.h"
#include "resources/version.h"

namespace platform {

namespace {

std::string runningExecutableName() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return resources::kProductName;
    std::string full(path, static_cast<std::size_t>(length));
    return full.substr(full.find_last_of('/') + 1);
}

}  // namespace

const AppIdentity& App() {
    static const AppIdentity identity{resources::kCompanyName,      resources::kProductName,
                                      resources::kApplicationTitle, resources::kVersionMajor,
                                      resources::kVersionMinor,     resources::kVersionRevision,
                                      runningExecutableName()};
    return identity;
}

}  // namespace platform
