// The text of a settings file in the INI form Qt's QSettings writes, which
// earlier versions of the program stored: "[Default%20Values]" sections,
// "File%20Size=10485760" keys, values quoted and escaped as Qt escapes them
// (ini_escapes.h). Its lines are the ones QSettings makes out: a byte-order
// mark skipped, any of "\n", "\r\n" and "\r" ending a line, a quoted value or
// a backslash carrying a line on past its end, and a ';' outside quotes
// beginning a comment. Sections of one name are one section, and of a key
// given twice the last one counts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::on_linux {

class IniText {
  public:
    explicit IniText(std::string text);

    // The value of key in section, unescaped; nothing when there is none.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    // Sets the value: every line of the key takes it, else a line is added
    // to the section's last part, else the section is added at the end.
    // Every other line stays as it was.
    void setValue(const std::string& section, const std::string& key, const std::string& value);

    const std::string& text() const { return text_; }
    // Every section's name, unescaped, once for each of its headers.
    std::vector<std::string> sections() const;

  private:
    struct KeyLine {
        std::string section, key;  // unescaped
        std::size_t valueStart, valueEnd;
    };
    struct SectionPart {
        std::string section;
        std::size_t end;  // where a line added to it goes
    };
    void read();
    void insert(std::size_t at, const std::string& line);

    std::string text_;
    std::size_t bodyStart_ = 0;  // past a byte-order mark
    std::vector<KeyLine> keys_;
    std::vector<SectionPart> parts_;
    std::string unfinished_;       // what ends a line the text leaves open
    std::size_t lastLineEnd_ = 0;  // the text's size when its last line runs to its end
};

}  // namespace platform::on_linux
