// The settings file on disk, in the user's configuration folder: read only
// from a regular file (or a link to one), so a FIFO or a device there never
// blocks the start; saved through a link to the file it leads to, so the
// link stays.
#pragma once

#include <optional>
#include <string>

namespace platform::on_linux {

// $XDG_CONFIG_HOME/<company>/<product>.conf, ~/.config/... without it.
std::string settingsFile(const std::string& company, const std::string& product);

// The file's whole text; nothing when no regular file stands there.
std::optional<std::string> readRegularFile(const std::string& path);

// Where a save goes: the file itself, or the file a link under its name
// leads to. Raises "Path/File access error" when something other than a
// regular file stands there.
std::string saveTarget(const std::string& path);

}  // namespace platform::on_linux
