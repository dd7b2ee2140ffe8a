#include "platform/qt/text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <memory>
#include <optional>

namespace platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF hold the bytes 0x80..0xFF

// A lone U+DC80..U+DCFF, not the second half of a surrogate pair.
bool isEscapedByteAt(const QString& text, qsizetype at) {
    char16_t c = text[at].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && !(at > 0 && text[at - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence that starts at text[at], or 0 when
// none does there (a stray or truncated byte, an overlong form, a surrogate
// or a code point past U+10FFFF).
std::size_t validSequenceAt(const std::string& text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    unsigned char second = byte(at + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    if (lead == 0xED && second > 0x9F) return 0;  // a surrogate
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second > 0x8F) return 0;  // past U+10FFFF
    return length;
}

// The entry of folder whose name Qt spells as spelled, when exactly one is:
// of two names that read alike neither is sure.
std::optional<std::string> entrySpelled(const std::string& folder, const QString& spelled) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "/" : folder.c_str()),
                                            closedir);
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir.get())) {
        if (QFile::decodeName(entry->d_name) != spelled) continue;
        if (found) return std::nullopt;
        found = entry->d_name;
    }
    return found;
}

}  // namespace

QString toQt(const std::string& text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t run = at;
        while (run < text.size()) {
            std::size_t length = validSequenceAt(text, run);
            if (length == 0) break;
            run += length;
        }
        result += QString::fromUtf8(text.data() + at, static_cast<qsizetype>(run - at));
        if (run == text.size()) break;
        result += QChar(kEscapeBase + static_cast<unsigned char>(text[run]));
        at = run + 1;
    }
    return result;
}

std::string fromQt(const QString& text) {
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype run = at;
        while (run < text.size() && !isEscapedByteAt(text, run)) ++run;
        result += QStringView(text).sliced(at, run - at).toUtf8().toStdString();
        if (run == text.size()) break;
        result += static_cast<char>(text[run].unicode() - kEscapeBase);
        at = run + 1;
    }
    return result;
}

QString toQtFileName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::optional<std::string> fromQtFileName(const QString& path) {
    if (!path.startsWith('/')) return std::nullopt;
    if (!path.contains(QChar::ReplacementCharacter)) return QFile::encodeName(path).toStdString();
    // Qt spelled some component from bytes that are not UTF-8, or from a
    // replacement mark itself: each such component is looked up among its
    // folder's entries.
    std::string found;
    for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
        std::optional<std::string> real = part.contains(QChar::ReplacementCharacter)
                                              ? entrySpelled(found, part)
                                              : QFile::encodeName(part).toStdString();
        if (!real) return std::nullopt;
        found += "/" + *real;
    }
    return found;
}

}  // namespace platform
