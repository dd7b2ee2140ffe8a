// SettingsStore: values kept per application identity, one instance per
// handler.
//
// Value kinds: 1 a 32-bit number, 0 a text. The flags are always true and the
// number passed by reference to GetValue is neither read nor set.
#pragma once

#include <cstdint>
#include <string>

#include "platform/application.h"
#include "platform/runtime.h"
#include "platform/types.h"

namespace support {

inline constexpr int kValueKindText = 0;
inline constexpr int kValueKindNumber = 1;

class SettingsStore {
  public:
    // The value stored under section and key for the application; the default
    // when none is stored (or, for a number, when the stored text is not
    // one); a value that converts to "" when the default is omitted.
    platform::SettingValue GetValue(const std::string& section, const std::string& key,
                                    int valueKind, const platform::AppIdentity& app,
                                    const platform::SettingValue& defaultValue,
                                    platform::Bool16 flag, std::int32_t& reserved);

    // Stores the value for later program starts; raises a failure when it
    // cannot be written.
    void SaveValue(const std::string& section, const std::string& key, int valueKind,
                   const platform::SettingValue& value, const platform::AppIdentity& app,
                   platform::Bool16 flag);
};

}  // namespace support
