// Settings in an INI file of the user's configuration folder, in the form
// earlier versions stored through QSettings. QSettings itself reads them, so
// every file reads as it always did; where the value holds bytes that are
// not UTF-8 (a folder on an old Russian stick), which QSettings replaces by
// marks or drops, the program's own reading of the same line gives the very
// bytes. A save edits the file's
// text in place (ini_text.h), keeping every other line and comment, which
// QSettings would drop, and replaces the file whole.
#include "platform/settings.h"

#include <sys/stat.h>

#include <QSettings>
#include <QTemporaryFile>
#include <filesystem>

#include "platform/error.h"
#include "platform/linux/ini_text.h"
#include "platform/linux/replace_file.h"
#include "platform/linux/settings_file.h"
#include "platform/qt/text.h"

namespace platform {

namespace {

std::string fileOf(const SettingsKey& where) {
    return on_linux::settingsFile(where.company, where.product);
}

// What QSettings reads for the key in the text, as earlier versions took it:
// the value as text, or nothing when it holds none there. QSettings reads a
// copy under a name of its own, so it never opens the user's file itself and
// never answers from what it kept of an earlier reading (it keeps the values
// of a file whose size and time it has seen before). False when no copy can
// be written (a full disk).
bool readByQt(const std::string& text, const SettingsKey& where, std::optional<QString>& read) {
    QTemporaryFile copy;
    if (!copy.open() || copy.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !copy.flush())
        return false;
    QSettings settings(copy.fileName(), QSettings::IniFormat);
    QVariant value = settings.value(toQt(where.section) + "/" + toQt(where.key));
    if (value.isValid()) read = value.toString();
    return true;
}

// Whether bytes, not all UTF-8, are what QSettings read but for what it could
// not decode: those it marked or dropped.
bool undecodedOf(const std::string& bytes, const QString& read) {
    QString decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() == QByteArray::fromStdString(bytes)) return false;
    return decoded.remove(QChar::ReplacementCharacter) ==
           QString(read).remove(QChar::ReplacementCharacter);
}

}  // namespace

SettingValue readSetting(const SettingsKey& where) {
    std::string file = fileOf(where);
    std::optional<std::string> text = on_linux::readRegularFile(file);
    if (!text) return std::monostate{};
    std::optional<std::string> bytes = on_linux::IniText(*text).value(where.section, where.key);
    std::optional<QString> read;
    if (!readByQt(*text, where, read)) {
        if (!bytes) return std::monostate{};
        return *bytes;  // the program's own reading, QSettings' but for its rarest forms
    }
    if (!read) return std::monostate{};
    if (bytes && undecodedOf(*bytes, *read)) return *bytes;
    return fromQt(*read);
}

void writeSetting(const SettingsKey& where, const SettingValue& value) {
    std::string path = fileOf(where);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) raiseFailure(kPathFileAccessError);
    std::string target = on_linux::saveTarget(path);
    std::optional<std::string> old = on_linux::readRegularFile(target);
    struct stat info {};
    if (!old && lstat(target.c_str(), &info) == 0) raiseFailure(kPathFileAccessError);
    on_linux::IniText text(old.value_or(""));
    text.setValue(where.section, where.key, settingValueToText(value));
    if (!on_linux::replaceFile(target, text.text(), on_linux::Flush::beforeRename))
        raiseFailure(kPathFileAccessError);
}

}  // namespace platform
