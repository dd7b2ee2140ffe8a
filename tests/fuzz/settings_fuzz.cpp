// Any text as the settings file: the program reads what QSettings reads
// (with the very bytes where QSettings gave replacement marks), its own
// reading of a plain text value is QSettings' wherever that value is UTF-8, and after a save
// QSettings reads the saved value and every other key as before, wherever QSettings can keep a save
// of its own there. A section nested in ours
// ("[Default%20Values\\x]") hides ours from QSettings' lookup until its own
// save drops it (when it is empty), so no edit in place can be held to it.
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/linux/ini_text.h"
#include "platform/qt/text.h"
#include "platform/settings.h"
#include "tests/support/qsettings_reference.h"

namespace {

const char kSection[] = "Default Values";
const char* const kKeys[] = {"File Size", "Path"};

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
}

// Whether bytes read as the text QSettings read, but for what it could not
// decode: bytes not UTF-8, which it marks or drops.
bool readsAs(const std::string& bytes, const QString& byQt) {
    QString decoded = QString::fromUtf8(bytes);
    if (decoded == byQt) return true;
    if (decoded.toUtf8() == QByteArray::fromStdString(bytes)) return false;
    return decoded.remove(QChar::ReplacementCharacter) ==
           QString(byQt).remove(QChar::ReplacementCharacter);
}

bool plainText(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return false;
    for (QChar c : value.toString())
        if (c.isSurrogate()) return false;
    return true;
}

std::string& settingsFile() {
    static QTemporaryDir folder;
    static std::string file = [] {
        setenv("XDG_CONFIG_HOME", folder.path().toStdString().c_str(), 1);
        QDir(folder.path()).mkpath("Kestov");
        return folder.path().toStdString() + "/Kestov/Vestrel.conf";
    }();
    return file;
}

void write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void checkRead(const std::string& file, const std::string& text, const char* key) {
    std::optional<QString> byQt = testing_support::qtText(file, kSection, key);
    platform::SettingValue ours = platform::readSetting({"Kestov", "Vestrel", kSection, key});
    check(byQt.has_value() == std::holds_alternative<std::string>(ours),
          "the program finds a value where QSettings does");
    if (!byQt) return;
    const std::string& bytes = std::get<std::string>(ours);
    check(platform::fromQt(*byQt) == bytes || readsAs(bytes, *byQt),
          "the program reads QSettings' value");
    QVariant variant = testing_support::qtVariant(file, kSection, key);
    if (!plainText(variant)) return;
    std::optional<std::string> own = platform::on_linux::IniText(text).value(kSection, key);
    check(own.has_value(), "the own reading finds QSettings' value");
    bool utf8 = QString::fromUtf8(*own).toUtf8() == QByteArray::fromStdString(*own);
    check(!utf8 || QString::fromUtf8(*own) == *byQt, "the own reading gives QSettings' text");
}

bool nestsInOurs(const std::string& text) {
    for (const std::string& name : platform::on_linux::IniText(text).sections())
        if (name.rfind(std::string(kSection) + "/", 0) == 0) return true;
    return false;
}

void checkSave(const std::string& file, const std::string& text, const char* key,
               const std::string& value) {
    write(file, text);
    if (nestsInOurs(text)) return;
    if (!testing_support::qtKeepsItsOwnSave(file, kSection, key, QString::fromStdString(value)))
        return;
    QMap<QString, QVariant> before = testing_support::qtAllValues(file);
    platform::writeSetting({"Kestov", "Vestrel", kSection, key}, value);
    check(testing_support::qtText(file, kSection, key) == QString::fromStdString(value),
          "QSettings reads the saved value");
    QMap<QString, QVariant> after = testing_support::qtAllValues(file);
    // A key QSettings spells with more slashes ("Default Values//Path") is
    // ours to it, as it looks keys up with their slashes made single.
    auto isOurs = [&](const QString& name) {
        return name.split('/', Qt::SkipEmptyParts).join('/') == QString(kSection) + "/" + key;
    };
    before.removeIf([&](auto entry) { return isOurs(entry.key()); });
    after.removeIf([&](auto entry) { return isOurs(entry.key()); });
    for (auto [name, value] : before.asKeyValueRange())
        if (after.value(name) != value)
            std::fprintf(stderr, "settings_fuzz: \"%s\" was \"%s\", is \"%s\"\n", qPrintable(name),
                         qPrintable(value.toString()), qPrintable(after.value(name).toString()));
    check(before == after, "QSettings reads every other key as before the save");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string& file = settingsFile();
    write(file, text);
    for (const char* key : kKeys) checkRead(file, text, key);
    checkSave(file, text, "File Size", "8192");
    checkSave(file, text, "Path", " /a \"b\"\\c;d,e=f\t\x01g ");
    return 0;
}
