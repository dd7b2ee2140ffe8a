// QSettings as the reference the program's settings file is held to: what it
// reads from a file, key by key, as earlier versions of the program took it.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>
#include <string>

namespace testing_support {

// The text QSettings reads for "section/key" in the file, nothing when it
// holds no value there.
std::optional<QString> qtText(const std::string& file, const std::string& section,
                              const std::string& key);

// The value itself, of whatever type QSettings made of it.
QVariant qtVariant(const std::string& file, const std::string& section, const std::string& key);

// Every key QSettings reads in the file, with its value.
QMap<QString, QVariant> qtAllValues(const std::string& file);

// Whether QSettings itself, saving value under section/key into a copy of
// the file, reads it back: where it cannot, no save can be held to it.
bool qtKeepsItsOwnSave(const std::string& file, const std::string& section, const std::string& key,
                       const QString& value);

}  // namespace testing_support
