/*
 * Makes repeated-byte strings, formats the time and numbers, and converts text and settings
 * values, reporting bad input through raiseFailure instead of a return code. The functions stand
 * alone but for the clock: setClock stores it in clockInUse, and formatNow reads it there.
 * formatNow also has its pattern rewritten by strftimeForm before the standard library fills it
 * in.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/error.h"

namespace platform {

// The range check comes first: a negative count cast to size_t would turn into a huge length.
// Codes 128 to 255 end up as the byte of that value.
std::string String(std::int32_t count, std::int32_t charCode) {
    if (count < 0 || charCode < 0 || charCode > 255) raiseFailure(kInvalidCall);
    try {
        return std::string(static_cast<std::size_t>(count), static_cast<char>(charCode));
    } catch (const std::bad_alloc&) {
        raiseFailure(kOutOfMemory);
    } catch (const std::length_error&) {
        raiseFailure(kOutOfMemory);
    }
}

namespace {

Clock& clockInUse() {
    static Clock clock;
    return clock;
}

// The fields of a date pattern and strftime's conversions for them.
constexpr std::pair<std::string_view, std::string_view> kDateFields[] = {
    {"yyyy", "%Y"}, {"mm", "%m"}, {"dd", "%d"}, {"hh", "%H"}, {"nn", "%M"}, {"ss", "%S"}};

// The pattern in strftime's terms: each field its conversion, and every
// other character, '%' among them, standing for itself.
std::string strftimeForm(std::string_view pattern) {
    // Fields are matched from the left, whole or not at all: yyyy-mm gives %Y-%m, while a lone m
    // or yyy is copied as it stands.
    std::string form;
    while (!pattern.empty()) {
        const auto field =
            std::find_if(std::begin(kDateFields), std::end(kDateFields),
                         [&](const auto& f) { return pattern.starts_with(f.first); });
        if (field != std::end(kDateFields)) {
            form += field->second;
            pattern.remove_prefix(field->first.size());
        } else {
            form += pattern.front() == '%' ? std::string("%%") : std::string(1, pattern.front());
            pattern.remove_prefix(1);
        }
    }
    return form;
}

}  // namespace

void setClock(Clock clock) {
    clockInUse() = std::move(clock);
}

std::string formatNow(const std::string& pattern) {
    // An empty Clock tests false and stands for the system clock.
    auto now = clockInUse() ? clockInUse()() : std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &seconds) != 0) raiseFailure(kInvalidCall);
#else
    if (!localtime_r(&seconds, &local)) raiseFailure(kInvalidCall);
#endif
    std::ostringstream out;
    out << std::put_time(&local, strftimeForm(pattern).c_str());
    return out.str();
}

// Only the length of zeroPattern counts, not its characters, and the sign comes on top of it: -5
// with 000 gives -005. The minus is cut from the text, since negating the smallest int64 would
// overflow.
std::string formatNumber(std::int64_t value, const std::string& zeroPattern) {
    bool negative = value < 0;
    std::string digits = std::to_string(value);
    if (negative) digits.erase(0, 1);
    if (digits.size() < zeroPattern.size())
        digits.insert(0, zeroPattern.size() - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::int32_t CLng(const std::string& text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
    if (begin == end) raiseFailure(kTypeMismatch);
    std::int64_t magnitude = 0;
    bool tooLarge = false;
    // The scan goes on once the number is too large, so 99999999999x is a type mismatch and not an
    // overflow. Accumulating stops past 2^32, which keeps magnitude well inside 64 bits however
    // many digits follow.
    for (std::size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') raiseFailure(kTypeMismatch);
        if (!tooLarge) magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{1} << 32) tooLarge = true;
    }
    // Negated in 64 bits, so that -2147483648 passes while 2147483648 overflows.
    std::int64_t value = negative ? -magnitude : magnitude;
    if (tooLarge || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        raiseFailure(kOverflow);
    return static_cast<std::int32_t>(value);
}

std::string settingValueToText(const SettingValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return "";
}

}  // namespace platform
