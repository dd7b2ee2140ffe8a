/*
 * Reads and writes settings under a key made of company, product, section and name, converting
 * numbers on the way. Reading falls back to the caller's default when nothing usable is stored,
 * whereas saving lets a failed conversion reach the caller. Both directions build the key with the
 * same helper, so a saved value is found again only under the same identity, section and name.
 */
#include "support/settings_store.h"

#include "platform/error.h"
#include "platform/settings.h"

namespace support {

namespace {

platform::SettingsKey keyFor(const platform::AppIdentity& app, const std::string& section,
                             const std::string& key) {
    return {app.companyName, app.productName, section, key};
}

}  // namespace

platform::SettingValue SettingsStore::GetValue(const std::string& section, const std::string& key,
                                               int valueKind, const platform::AppIdentity& app,
                                               const platform::SettingValue& defaultValue,
                                               platform::Bool16 /*flag*/,
                                               std::int32_t& /*reserved*/) {
    platform::SettingValue stored = platform::readSetting(keyFor(app, section, key));
    // monostate stands for a setting that was not found, so a stored empty text does not bring the
    // default.
    if (std::holds_alternative<std::monostate>(stored)) return defaultValue;
    if (valueKind != kValueKindNumber) return stored;
    try {
        return platform::CLng(std::get<std::string>(stored));
    } catch (const platform::Failure&) {
        return defaultValue;  // a damaged number is as good as none
    }
}

void SettingsStore::SaveValue(const std::string& section, const std::string& key, int valueKind,
                              const platform::SettingValue& value, const platform::AppIdentity& app,
                              platform::Bool16 /*flag*/) {
    platform::SettingValue toStore = value;
    // A text such as "42" is stored as the number 42. One that CLng refuses raises here, before
    // the write, so the earlier setting stays.
    if (valueKind == kValueKindNumber && !std::holds_alternative<std::int32_t>(value))
        toStore = platform::CLng(platform::settingValueToText(value));
    platform::writeSetting(keyFor(app, section, key), toStore);
}

}  // namespace support
