// Per-application settings in the platform's usual place (on Linux the user's
// configuration folder: $XDG_CONFIG_HOME/<company>/<product>.conf).
#pragma once

#include <string>

#include "platform/runtime.h"

namespace platform {

struct SettingsKey {
    std::string company;
    std::string product;
    std::string section;
    std::string key;
};

// The stored text of a key, or nothing when the key was never stored.
SettingValue readSetting(const SettingsKey& where);

// Stores the value; raises "Path/File access error" when it cannot be written.
// A failed write never leaves a half-written settings file.
void writeSetting(const SettingsKey& where, const SettingValue& value);

}  // namespace platform
