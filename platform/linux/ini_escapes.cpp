#include "platform/linux/ini_escapes.h"

#include <cstdio>

namespace platform::on_linux {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One UTF-16 code unit, or a whole code point, as UTF-8; a lone surrogate in
// the three-byte form UTF-8 would give it.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The code of a name's "%XX" or "%UXXXX" digits, read as Qt reads them: an
// optional '+', then nothing but hex digits; -1 when they are no number.
int nameEscapeCode(const std::string& digits) {
    std::size_t at = digits[0] == '+' ? 1 : 0;
    if (at == digits.size()) return -1;
    int code = 0;
    for (; at < digits.size(); ++at) {
        if (hexDigit(digits[at]) < 0) return -1;
        code = code * 16 + hexDigit(digits[at]);
    }
    return code;
}

// The escape after a backslash at text[at]: what it stands for goes to out.
// Returns where the text goes on; open tells that the text ended inside the
// escape, where Qt stops reading without dropping trailing blanks.
std::size_t unescapeAt(const std::string& text, std::size_t at, std::string& out, bool& open) {
    static const std::string simple = "abfnrtv\"?'\\", meaning = "\a\b\f\n\r\t\v\"?'\\";
    char c = text[at++];
    if (std::size_t which = simple.find(c); which != std::string::npos) {
        out += meaning[which];
        return at;
    }
    if (c == 'x' && at == text.size()) open = true;
    bool hex = c == 'x' && at < text.size() && hexDigit(text[at]) >= 0;
    if (hex || (c >= '0' && c <= '7')) {
        int base = hex ? 16 : 8;
        unsigned code = hex ? 0 : static_cast<unsigned>(c - '0');
        for (; at < text.size() && hexDigit(text[at]) >= 0 && hexDigit(text[at]) < base; ++at)
            code =
                (code * static_cast<unsigned>(base) + static_cast<unsigned>(hexDigit(text[at]))) &
                0xFFFF;
        appendUtf8(out, code);
        open = at == text.size();
        return at;
    }
    // A line end after the backslash joins the lines ("\r\n" and "\n\r" are
    // one); any other character after it is dropped.
    if ((c == '\n' || c == '\r') && at < text.size() && (text[at] == '\n' || text[at] == '\r') &&
        text[at] != c)
        ++at;
    return at;
}

// A byte-order mark at text[at]: Qt's decoding passes over one where it
// starts, at a name's start and at the first plain run of a value.
bool startsWithMark(const std::string& text, std::size_t at) {
    return text.compare(at, 3, "\xEF\xBB\xBF") == 0;
}

std::size_t skipBlanks(const std::string& text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at;
}

// What Qt makes of a text that starts with '@': "@@" stands for '@'.
std::string withoutDoubledAt(std::string text) {
    if (text.rfind("@@", 0) == 0) text.erase(0, 1);
    return text;
}

void chopBlanks(std::string& text, std::size_t limit) {
    while (text.size() > limit && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
}

}  // namespace

std::string unescapedName(const std::string& name) {
    std::string out;
    for (std::size_t i = startsWithMark(name, 0) ? 3 : 0; i < name.size(); ++i) {
        if (name[i] == '\\') {
            out += '/';
            continue;
        }
        if (name[i] == '%' && i + 1 < name.size()) {
            std::size_t first = name[i + 1] == 'U' ? i + 2 : i + 1;
            std::size_t count = name[i + 1] == 'U' ? 4 : 2;
            int code =
                first + count <= name.size() ? nameEscapeCode(name.substr(first, count)) : -1;
            if (code >= 0) {
                appendUtf8(out, static_cast<unsigned>(code));
                i = first + count - 1;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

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

std::string unescapedValue(const std::string& text) {
    std::string out;
    std::size_t i = skipBlanks(text, 0), chopLimit = 0;
    bool inQuotes = false, quoted = false, plainRunSeen = false;
    while (i < text.size()) {
        if (text[i] == '\\') {
            bool open = i + 1 == text.size();
            if (!open) i = unescapeAt(text, i + 1, out, open);
            if (open) return withoutDoubledAt(out);
            chopLimit = out.size();  // blanks an escape gave stay
        } else if (text[i] == '"') {
            quoted = true;
            inQuotes = !inQuotes;
            ++i;
            if (!inQuotes) {
                i = skipBlanks(text, i);
                chopLimit = out.size();
            }
        } else {
            bool mark = !plainRunSeen && startsWithMark(text, i);
            plainRunSeen = true;
            if (mark)
                i += 3;
            else
                out += text[i++];
        }
    }
    if (!quoted) chopBlanks(out, chopLimit);
    return withoutDoubledAt(out);
}

std::string escapedValue(const std::string& value) {
    std::string out = value.rfind('@', 0) == 0 ? "@" : "";
    bool needsQuotes = false, escapeNextIfHex = false;
    for (unsigned char c : value) {
        needsQuotes = needsQuotes || c == ';' || c == ',' || c == '=';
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
    if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

}  // namespace platform::on_linux
