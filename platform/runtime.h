// Runtime services: texts, formats, conversions, file deletion by pattern.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace platform {

// count copies of the byte with this code (0 to 255). A negative count or a
// code outside 0..255 raises "Invalid procedure call or argument"; memory that
// cannot be had raises "Out of memory".
std::string String(std::int32_t count, std::int32_t charCode);

// The local date and time formatted by a pattern of the fields yyyy, mm, dd,
// hh (24-hour clock), nn (minutes) and ss; any other character stands as it is.
std::string formatNow(const std::string& pattern);

// Replaces the clock formatNow reads (an empty function restores the system's).
using Clock = std::function<std::chrono::system_clock::time_point()>;
void setClock(Clock clock);

// value formatted by a pattern of zeros: at least as many digits as the
// pattern has, with leading zeros, and all of them when there are more.
std::string formatNumber(std::int64_t value, const std::string& zeroPattern);

// Text to a 32-bit signed integer. Accepted: optional blanks (space or tab)
// around an optional sign ('+' or '-') and one or more decimal digits.
// A well-formed number outside the 32-bit range raises "Overflow"; anything
// else (empty or blank text, a fraction, group separators, letters) raises
// "Type mismatch".
std::int32_t CLng(const std::string& text);

// A stored settings value: nothing, a number or a text.
using SettingValue = std::variant<std::monostate, std::int32_t, std::string>;
// Nothing gives "", a number its plain decimal form, a text itself.
std::string settingValueToText(const SettingValue& value);

// Deletes the files a wildcard pattern path names, in the safe form:
// - the folder part is taken literally; only the last component is a pattern
//   ('*', '?' and '[...]', a leading dot included), matched as the folder's
//   file system matches names: without regard to case on FAT, exFAT and NTFS
//   volumes and in case-folded folders (linux/name_case.h), with exact case
//   elsewhere;
// - every matching entry directly inside the folder but a folder is removed:
//   a file, and the name itself of a link, FIFO, socket or device node, never
//   what it points to or stands for; folders are left alone (on Windows,
//   where a name is no more than its entry, only files and the links
//   themselves);
// - a pattern that matches nothing is no failure;
// - while a HeldFolder of the folder lives, the folder is listed and its
//   files removed through the held handle, never by its path (held_folder.h);
// - a file that cannot be deleted does not stop the others; after trying
//   all, the last such error is raised; so is an error reading the folder,
//   after the files listed before it went, and "Path/File access error" when
//   a matching entry is still listed after its deletion was reported done.
void Kill(const std::string& patternPath);

}  // namespace platform
