/*
 * Parses INI text into lines, answers lookups, takes changes and writes the lines back in order.
 * Each line keeps its raw text beside its decoded section and key, so comments, blank lines and
 * entries that setValue does not touch come back as they were. Names are decoded while parsing,
 * values only when asked for, and setValue encodes both again. A lookup and a change both act on
 * the first line whose section and key match.
 */
#include "platform/posix/ini_text.h"

#include <cstdio>

namespace platform::posix {

namespace {

// A carriage return counts as blank, so files with CRLF line ends parse like the others.
std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A code point as UTF-8 (a lone surrogate or one past U+10FFFF as nothing).
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // The shift binds tighter than the OR. U+0416 becomes D0 96: 0x416 >> 6 is 0x10, and the
        // low six bits are 0x16.
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000 && (code < 0xD800 || code > 0xDFFF)) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code >= 0x10000 && code <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A section or key name: "%20" for a blank, "%U0416" for a character past
// Latin-1, as Qt writes them.
std::string unescapedName(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // All four characters after %U must be hex digits. Otherwise the percent sign is copied as
        // it stands, since U is no hex digit for the two-digit form either.
        if (name[i] == '%' && i + 5 < name.size() && name[i + 1] == 'U') {
            unsigned code = 0;
            bool hex = true;
            for (std::size_t j = 2; j < 6; ++j) hex = hex && hexDigit(name[i + j]) >= 0;
            if (hex) {
                for (std::size_t j = 2; j < 6; ++j) code = code * 16 + hexDigit(name[i + j]);
                appendUtf8(out, code);
                // Together with the loop's own step this passes all six characters of "%U0416".
                i += 5;
                continue;
            }
        }
        if (name[i] == '%' && i + 2 < name.size() && hexDigit(name[i + 1]) >= 0 &&
            hexDigit(name[i + 2]) >= 0) {
            // The two digits are a code point, not a UTF-8 byte: %E9 becomes the two bytes C3 A9.
            appendUtf8(out,
                       static_cast<unsigned>(hexDigit(name[i + 1]) * 16 + hexDigit(name[i + 2])));
            i += 2;
            continue;
        }
        out += name[i];
    }
    return out;
}

// The bytes are taken as unsigned so that those of a multi-byte UTF-8 character compare as 0x80 or
// more and pass unchanged. An equals sign becomes %3D, so it cannot be taken for the separator
// when the line is read again.
std::string escapedName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.' || c >= 0x80;
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Qt's escapes inside a value: \a \b \f \n \r \t \v \" \' \\ \?, \x and hex
// digits, \ and octal digits.
std::size_t unescapeAt(const std::string& text, std::size_t at, std::string& out) {
    static const std::string simple = "abfnrtv\"'\\?", meaning = "\a\b\f\n\r\t\v\"'\\?";
    // A backslash that ends the text stands for itself. The returned position then lies past the
    // end, which the caller's loop condition allows for.
    char c = at < text.size() ? text[at] : '\\';
    if (std::size_t which = simple.find(c); which != std::string::npos) {
        out += meaning[which];
        return at + 1;
    }
    unsigned code = 0;
    std::size_t next = at;
    if (c == 'x') {
        // The run of digits has no fixed length: \x41b is the single code 0x41B. The bound on code
        // ends the run before the number can overflow.
        for (++next; next < text.size() && hexDigit(text[next]) >= 0 && code < 0x110000; ++next)
            code = code * 16 + static_cast<unsigned>(hexDigit(text[next]));
    } else if (c >= '0' && c <= '7') {
        // Takes at most three octal digits, so \1234 is \123 followed by a plain 4.
        for (; next < text.size() && text[next] >= '0' && text[next] <= '7' && next < at + 3;
             ++next)
            code = code * 8 + static_cast<unsigned>(text[next] - '0');
    } else {
        out += c;  // an unknown escape stands for its character
        return at + 1;
    }
    appendUtf8(out, code);
    return next;
}

std::string unescapedValue(const std::string& text) {
    std::string out;
    bool quoted = false;
    std::size_t kept = 0;  // what a comment's blanks before it cannot take
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            ++i;
        } else if (c == '\\') {
            i = unescapeAt(text, i + 1, out);
        } else if (c == ';' && !quoted) {
            // A comment to the end of the line, and the blanks before it.
            while (out.size() > kept && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
            break;
        } else {
            out += c;
            ++i;
        }
        // Everything written so far is now protected from the trimming above. In "a " ; note the
        // blank inside the quotes stays, and the one before the semicolon goes.
        if (quoted || c == '\\' || c == '"') kept = out.size();
    }
    if (out.rfind("@@", 0) == 0) out.erase(0, 1);  // Qt doubles a leading '@'
    return out;
}

std::string escapedValue(const std::string& value) {
    std::string out = value.rfind('@', 0) == 0 ? "@" : "";
    bool needsQuotes = false, escapeNextIfHex = false;
    for (unsigned char c : value) {
        needsQuotes = needsQuotes || c == ';' || c == ',' || c == '=';
        // Reading \x takes every hex digit that follows, so a hex digit right after such an escape
        // must be escaped as well. Byte 1 and then "a" are written \x1\x61, because \x1a would be
        // one character. The flag stays set, since the next digit would run on in the same way.
        if (escapeNextIfHex && hexDigit(static_cast<char>(c)) >= 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%x", c);
            out += hex;
            continue;
        }
        escapeNextIfHex = false;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%x", c);
            out += hex;
            escapeNextIfHex = true;
        } else {
            out += static_cast<char>(c);
        }
    }
    // Without quotes, blanks at either end would be trimmed on reading and a semicolon would start
    // a comment.
    if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

std::string keyLine(const std::string& key, const std::string& value) {
    return escapedName(key) + "=" + escapedValue(value);
}

}  // namespace

IniText::IniText(const std::string& text) {
    std::string section;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // The line first gets the section in force before it; a header replaces that with its own.
        Line line{text.substr(start, end - start), section, {}};
        std::string content = trimmed(line.raw);
        std::size_t equals = content.find('=');
        // Tested before the equals sign, so [a=b] is a section and not a key. The size test also
        // keeps front() and back() off an empty string.
        if (content.size() >= 2 && content.front() == '[' && content.back() == ']') {
            section = unescapedName(content.substr(1, content.size() - 2));
            line.section = section;
        } else if (equals != std::string::npos && equals > 0 && content[0] != ';') {
            line.key = unescapedName(trimmed(content.substr(0, equals)));
        }
        lines_.push_back(std::move(line));
        start = end + 1;
    }
}

// A key with nothing after its equals sign gives an empty string; nullopt means that the key is
// absent.
std::optional<std::string> IniText::value(const std::string& section,
                                          const std::string& key) const {
    for (const Line& line : lines_)
        if (!line.key.empty() && line.section == section && line.key == key)
            return unescapedValue(trimmed(line.raw.substr(line.raw.find('=') + 1)));
    return std::nullopt;
}

void IniText::setValue(const std::string& section, const std::string& key,
                       const std::string& value) {
    // The list size stands for a section that has not been found.
    std::size_t lastOfSection = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (line.section != section) continue;
        if (line.key == key) {
            // The whole line is replaced, so a comment after the old value goes with it.
            line.raw = keyLine(key, value);
            return;
        }
        // Blank lines do not count, so a new key follows the section's last written line and the
        // gap before the next header stays below it.
        if (!trimmed(line.raw).empty()) lastOfSection = i;
    }
    Line added{keyLine(key, value), section, key};
    if (lastOfSection == lines_.size()) {
        // A new section is set off by one blank line, unless the text is empty or already ends in
        // one.
        if (!lines_.empty() && !trimmed(lines_.back().raw).empty())
            lines_.push_back({"", lines_.back().section, {}});
        lines_.push_back({"[" + escapedName(section) + "]", section, {}});
        lines_.push_back(added);
    } else {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastOfSection) + 1, added);
    }
}

// Every line gets a newline, including a last one that was read without it.
std::string IniText::text() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.raw;
        out += '\n';
    }
    return out;
}

}  // namespace platform::posix
