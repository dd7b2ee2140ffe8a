// Names, numbers and sizes.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/error.h"
#include "support/kestovsupport.h"

namespace kestovsupport {

using namespace platform;

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
constexpr char kSeparator = '\\';
#else
constexpr const char* kSeparators = "/";
constexpr char kSeparator = '/';
#endif

// Strips the name's leading separators and cuts the folder's trailing run to one: "/data//" and
// "/a.txt" give "/data/a.txt". A name made only of separators gives the folder with its one
// separator.
Status ksBuildFileName(const std::string* folder, const std::string* name, std::string* result) {
    if (!folder || !name || !result) return -kInvalidCall;
    std::string joined = *folder;
    std::size_t nameStart = name->find_first_not_of(kSeparators);
    std::string bareName = nameStart == std::string::npos ? "" : name->substr(nameStart);
    if (joined.empty()) {
        *result = bareName;
        return 0;
    }
    // Stops at one character, so a root folder "/" survives.
    while (joined.size() > 1 && std::strchr(kSeparators, joined.back()) &&
           std::strchr(kSeparators, joined[joined.size() - 2]))
        joined.pop_back();
    if (!std::strchr(kSeparators, joined.back())) joined += kSeparator;
    *result = joined + bareName;
    return 0;
}

Status ksFormatLong(std::int32_t value, std::string* result) {
    if (!result) return -kInvalidCall;
    // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
    std::string digits = std::to_string(std::llabs(static_cast<long long>(value)));
    // Works from the right, so an insertion never shifts the places still to come: "10485760" gets
    // spaces at 5, then 2. Stopping above 0 keeps "100" free of a leading space.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, " ");
    *result = value < 0 ? "-" + digits : digits;
    return 0;
}

Status ksFormatByteSizeEx(double bytes, std::string* result) {
    if (!result || !std::isfinite(bytes) || bytes < 0) return -kInvalidCall;
    if (bytes < 1024) {
        // A fraction of a byte is dropped: 1023.9 gives "1023 bytes".
        long long whole = static_cast<long long>(bytes);
        *result = std::to_string(whole) + (whole == 1 ? " byte" : " bytes");
        return 0;
    }
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = bytes / 1024;
    std::size_t unit = 0;
    // Move up while the value would round to 1024.00 or more.
    while (unit + 1 < std::size(units) && std::round(value * 100) >= 1024 * 100) {
        // 1048575 bytes are 1023.999 KB, which would print as 1024.00, so they become "1.00 MB".
        // PB is the last unit, and larger counts stay in it.
        value /= 1024;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", value, units[unit]);
    *result = text;
    return 0;
}

Status ksGetStringFromPointerA(const char* text, std::string* result) {
    if (!text || !result) return -kInvalidCall;
    *result = std::string(text);
    return 0;
}

}  // namespace kestovsupport
