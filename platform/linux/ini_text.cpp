#include "platform/linux/ini_text.h"

#include "platform/linux/ini_escapes.h"

namespace platform::on_linux {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The blanks QSettings passes over before a line and after a key.
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// One line as QSettings makes it out: [start, end), the first '=' outside
// quotes, where the line's own text ends (past a comment after it), and what
// would end it when the text ends inside a quote or after a backslash.
struct Line {
    std::size_t start = 0, end = 0, equals = std::string::npos, through = 0;
    std::string unfinished;
};

// The next line from at on, or nothing at the text's end. Blank lines and
// lines that are only a comment are passed over.
std::optional<Line> nextLine(const std::string& text, std::size_t& at) {
    Line line;
    while (at < text.size() && isSpace(text[at])) ++at;
    line.start = at;
    bool inQuotes = false, escaped = false;
    std::size_t i = at;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '=' && !inQuotes && line.equals == std::string::npos) {
            line.equals = i;
        } else if (isLineEnd(c) && !inQuotes) {
            break;
        } else if (c == '\\') {
            // The character after it is taken with it, and "\r\n" or "\n\r" whole.
            escaped = i + 1 == text.size();
            if (escaped) continue;
            ++i;
            if (i + 1 < text.size() && ((text[i] == '\n' && text[i + 1] == '\r') ||
                                        (text[i] == '\r' && text[i + 1] == '\n')))
                ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';' && i == line.start) {
            while (i < text.size() && !isLineEnd(text[i])) ++i;
            while (i < text.size() && isSpace(text[i])) ++i;
            line.start = i--;
        } else if (c == ';' && !inQuotes) {
            break;
        }
    }
    at = i;
    line.end = i;
    if (line.end == line.start) return std::nullopt;
    line.through = line.end;
    if (line.end < text.size() && text[line.end] == ';')
        while (line.through < text.size() && !isLineEnd(text[line.through])) ++line.through;
    if (line.end == text.size())
        line.unfinished = std::string(escaped ? "\n" : "") + (inQuotes ? "\"" : "");
    return line;
}

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\n\r\v\f");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n\r\v\f") - first + 1);
}

// A header's section, as QSettings names it: "" for the general one.
std::string sectionOf(const std::string& header) {
    std::string name = trimmed(header.substr(1, header.find(']') - 1));
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return text;
    };
    if (lower(name) == "general") return {};
    if (lower(name) == "%general") return name.substr(1);
    return unescapedName(name);
}

// The line end the text uses (its first), "\n" when it has none.
std::string lineEndOf(const std::string& text) {
    std::size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos || text[at] == '\n') return "\n";
    return text.compare(at, 2, "\r\n") == 0 ? "\r\n" : "\r";
}

}  // namespace

IniText::IniText(std::string text) : text_(std::move(text)) {
    read();
}

void IniText::read() {
    keys_.clear();
    parts_ = {{"", 0}};
    unfinished_.clear();
    lastLineEnd_ = 0;
    bodyStart_ = text_.rfind(kByteOrderMark, 0) == 0 ? 3 : 0;
    std::size_t at = bodyStart_;
    parts_.back().end = at;
    while (std::optional<Line> line = nextLine(text_, at)) {
        std::string content = text_.substr(line->start, line->end - line->start);
        if (content[0] == '[') {
            parts_.push_back({sectionOf(content), line->through});
        } else if (line->equals != std::string::npos) {
            std::size_t keyEnd = line->equals;
            while (keyEnd > line->start && isSpace(text_[keyEnd - 1])) --keyEnd;
            keys_.push_back({parts_.back().section,
                             unescapedName(text_.substr(line->start, keyEnd - line->start)),
                             line->equals + 1, line->end});
            parts_.back().end = line->through;
        } else {
            parts_.back().end = line->through;
        }
        unfinished_ = line->unfinished;
        lastLineEnd_ = line->end;
    }
}

std::optional<std::string> IniText::value(const std::string& section,
                                          const std::string& key) const {
    for (std::size_t i = keys_.size(); i-- > 0;)  // the last line of the key counts
        if (const KeyLine& line = keys_[i]; line.section == section && line.key == key)
            return unescapedValue(text_.substr(line.valueStart, line.valueEnd - line.valueStart));
    return std::nullopt;
}

std::vector<std::string> IniText::sections() const {
    std::vector<std::string> names;
    for (std::size_t i = 1; i < parts_.size(); ++i) names.push_back(parts_[i].section);
    return names;
}

void IniText::setValue(const std::string& section, const std::string& key,
                       const std::string& value) {
    std::string escaped = escapedValue(value);
    bool found = false;
    // From the last line back, so the places of the lines before stay true.
    for (std::size_t i = keys_.size(); i-- > 0;) {
        const KeyLine& line = keys_[i];
        if (line.section != section || line.key != key) continue;
        std::size_t start = line.valueStart, end = line.valueEnd;
        while (start < end && (text_[start] == ' ' || text_[start] == '\t')) ++start;
        text_.replace(start, end - start, escaped);
        found = true;
    }
    std::string added = escapedName(key) + "=" + escaped;
    if (!found) {
        auto part = parts_.rbegin();
        while (part != parts_.rend() && part->section != section) ++part;
        if (part != parts_.rend())
            insert(part->end, added);
        else
            insert(text_.size(), "[" + escapedName(section) + "]" + lineEndOf(text_) + added);
    }
    read();
}

void IniText::insert(std::size_t at, const std::string& line) {
    std::string lineEnd = lineEndOf(text_);
    // What ends a line the text leaves open at its end: the escape of a
    // backslash there, and the quote.
    std::string before = at == text_.size() ? unfinished_ : "";
    // After an escaped line end, the same one again ends the line: the other
    // would make a pair with it ("\n\r"), which the escape takes whole.
    char last = !before.empty() ? before.back() : at > bodyStart_ ? text_[at - 1] : '\0';
    std::string end = isLineEnd(last) ? std::string(1, last) : lineEnd;
    if (at < text_.size()) {
        text_.insert(at, end + line);
        return;
    }
    if (text_.size() > bodyStart_) {
        // A line that runs to the end would take in what follows it.
        if (lastLineEnd_ == text_.size() || !isLineEnd(text_.back())) before += end;
        if (line[0] == '[') before += lineEnd;  // a blank line before a new section
    }
    text_ += before + line + lineEnd;
}

}  // namespace platform::on_linux
