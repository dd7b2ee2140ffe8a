#include "tests/support/qsettings_reference.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

namespace testing_support {

namespace {

// A copy of the file under a name QSettings has never seen: it keeps the
// values of a file whose size and time it has seen before, which two files
// written within a millisecond can share.
struct FreshCopy {
    QTemporaryFile copy;
    explicit FreshCopy(const std::string& file) {
        QFile original(QString::fromStdString(file));
        if (!copy.open() || !original.open(QIODevice::ReadOnly))
            qFatal("no copy of %s", file.c_str());
        copy.write(original.readAll());
        copy.flush();
    }
    QString name() const { return copy.fileName(); }
};

}  // namespace

QVariant qtVariant(const std::string& file, const std::string& section, const std::string& key) {
    FreshCopy copy(file);
    QSettings settings(copy.name(), QSettings::IniFormat);
    return settings.value(QString::fromStdString(section) + "/" + QString::fromStdString(key));
}

std::optional<QString> qtText(const std::string& file, const std::string& section,
                              const std::string& key) {
    QVariant value = qtVariant(file, section, key);
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

QMap<QString, QVariant> qtAllValues(const std::string& file) {
    FreshCopy copy(file);
    QSettings settings(copy.name(), QSettings::IniFormat);
    QMap<QString, QVariant> values;
    for (const QString& key : settings.allKeys()) values[key] = settings.value(key);
    return values;
}

bool qtKeepsItsOwnSave(const std::string& file, const std::string& section, const std::string& key,
                       const QString& value) {
    FreshCopy copy(file);
    QString name = QString::fromStdString(section) + "/" + QString::fromStdString(key);
    {
        QSettings settings(copy.name(), QSettings::IniFormat);
        settings.setValue(name, value);
    }
    FreshCopy saved(copy.name().toStdString());
    QSettings again(saved.name(), QSettings::IniFormat);
    return again.value(name).toString() == value;
}

}  // namespace testing_support
