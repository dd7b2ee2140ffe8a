// The text of a settings file in the INI form Qt's QSettings writes, which
// earlier versions of the program stored: "[Default%20Values]" sections,
// "File%20Size=10485760" keys, values quoted and escaped as Qt escapes them.
// Values are bytes: what is not ASCII stands as it was read, so a folder
// name that is not UTF-8 keeps its very bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::posix {

class IniText {
  public:
    // Reads the text; lines it cannot make out are kept as they stand.
    explicit IniText(const std::string& text);

    // The value of key in section, unescaped; nothing when there is none.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    // Sets the value, adding the key (and its section) where it is missing.
    void setValue(const std::string& section, const std::string& key, const std::string& value);

    // The whole text, every other section, key and line as it was read.
    std::string text() const;

  private:
    struct Line {
        std::string raw;      // the line as it stands in the file
        std::string section;  // the section the line belongs to, unescaped
        std::string key;      // unescaped; empty for a line that is no key
    };
    std::vector<Line> lines_;
};

}  // namespace platform::posix
