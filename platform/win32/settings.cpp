// Settings in the registry: HKEY_CURRENT_USER\Software\<company>\<product>\<section>.
#include "platform/settings.h"

#include "platform/error.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// Only company, product and section form the key path; where.key is left out because it names the
// value inside that key. A backslash within a part would open one more key level.
std::wstring keyPath(const SettingsKey& where) {
    return win32::toWide("Software\\" + where.company + "\\" + where.product + "\\" +
                         where.section);
}

}  // namespace

SettingValue readSetting(const SettingsKey& where) {
    std::wstring path = keyPath(where), name = win32::toWide(where.key);
    DWORD type = 0, size = 0;
    // Without a buffer this call only asks for type and size. A missing key, a missing value or a
    // type outside the two allowed all end as monostate.
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::monostate{};
    if (type == REG_DWORD) {
        DWORD number = 0;
        size = sizeof number;
        RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr,
                     &number, &size);
        // A stored number comes back as decimal text, not as the int32_t that writeSetting took.
        // The signed cast undoes the one made there: 0xFFFFFFFF reads as "-1".
        return std::to_string(static_cast<std::int32_t>(number));
    }
    // The size is in bytes, so 8 bytes give 4 + 1 = 5 characters, all zero at first. The resize
    // below then cuts at the first null.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS)
        return std::monostate{};
    text.resize(wcslen(text.c_str()));
    return win32::fromWide(text);
}

void writeSetting(const SettingsKey& where, const SettingValue& value) {
    win32::UniqueKey key;
    // Opens the key if it exists, else creates it along with its missing parents.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath(where).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, key.receive(), nullptr) != ERROR_SUCCESS)
        raiseFailure(kPathFileAccessError);
    std::wstring name = win32::toWide(where.key);
    LONG written;
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        DWORD data = static_cast<DWORD>(*number);
        written = RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&data), sizeof data);
    } else {
        std::wstring text = win32::toWide(settingValueToText(value));
        // REG_SZ data is counted in bytes and includes the terminating null: "abc" is stored as (3
        // + 1) * 2 = 8 bytes.
        written = RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    if (written != ERROR_SUCCESS) raiseFailure(kPathFileAccessError);
}

}  // namespace platform
