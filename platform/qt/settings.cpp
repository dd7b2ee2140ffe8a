// Settings through QSettings: an ini file in the user's configuration folder,
// written through a temporary file and a rename.
#include "platform/settings.h"

#include <QSettings>

#include "platform/error.h"
#include "platform/qt/text.h"

namespace platform {

namespace {

// QSettings reads the slash as a group separator, so section Main and key Width become Width under
// [Main].
QString keyPath(const SettingsKey& where) {
    return toQt(where.section) + "/" + toQt(where.key);
}

}  // namespace

SettingValue readSetting(const SettingsKey& where) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, toQt(where.company),
                       toQt(where.product));
    QVariant value = settings.value(keyPath(where));
    // An absent key gives monostate, which callers can tell from a stored empty string.
    if (!value.isValid()) return std::monostate{};
    // A value written as a number also comes back as text: 5 is read as "5".
    return fromQt(value.toString());
}

void writeSetting(const SettingsKey& where, const SettingValue& value) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, toQt(where.company),
                       toQt(where.product));
    if (const auto* number = std::get_if<std::int32_t>(&value))
        settings.setValue(keyPath(where), *number);
    else
        settings.setValue(keyPath(where), toQt(settingValueToText(value)));
    // setValue may only change the copy in memory; sync() writes it now, so that status() can
    // report a failed write before the function returns.
    settings.sync();
    if (settings.status() != QSettings::NoError) raiseFailure(kPathFileAccessError);
}

}  // namespace platform
