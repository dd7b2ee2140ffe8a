// The support function library: fourteen functions with one calling
// convention. Each returns a 32-bit status, 0 or more for success and negative
// for failure, where the negated status is the failure's error number
// (-61: "Disk full"). A result comes back through the last pointer argument; a
// text passed by pointer is read and never changed.
//
// The program calls these through support_library.h, which turns a negative
// status into a raised failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct statvfs;

#include "platform/types.h"

namespace kestovsupport {

using Status = std::int32_t;
using platform::Bool16;
using platform::Handle;

// Records the running executable's path for the user: on Linux in
// $XDG_STATE_HOME/Kestov/Vestrel/app-path (by default under ~/.local/state),
// on Windows under the user's App Paths key. Fails when it cannot be
// recorded. *result gets 1.
Status ksRegisterAppPath(std::int32_t* result);

// True (-1) only inside the development environment, which the built
// program never is: always false (0), debugger or not.
Status ksIsInIDE(Bool16* result);

// The handle of the toolkit's hidden application window.
Status ksGetThunderMainHandle(Handle* result);

// Sets the window's icons from the icon group of that name. Fails for an
// unknown window or group.
Status ksSetWindowResIconAll(Handle window, const std::string* resourceName);

// Centres the window on the screen that holds it. *result gets 1.
Status ksCenterFormEx(Handle window, std::int32_t* result);

// Selects the whole text of a text box. Fails when the handle names none.
Status ksHighlightText(Handle textBox);

// A uniform draw from lower to upper, both included, from a generator seeded
// once per process from the system's entropy source. Fails when lower > upper.
Status ksGetRnd(std::int32_t lower, std::int32_t upper, std::int32_t* result);

// Replaces the random source of ksGetRnd (an empty function restores it).
void setRandomSource(std::function<std::int32_t(std::int32_t, std::int32_t)> source);

// folder and name joined with exactly one separator ('/'; on Windows '\\',
// where '/' counts as one too), whether or not the folder ends with one (or
// the name starts with one). An empty folder gives the name.
Status ksBuildFileName(const std::string* folder, const std::string* name, std::string* result);

// The number with its digits in groups of three, parted by a space:
// "10 485 760", "-1 000", "0".
Status ksFormatLong(std::int32_t value, std::string* result);

// A byte count in units of 1024: below 1024 "N bytes" ("1 byte" for one),
// from there the largest of KB, MB, GB, TB, PB that keeps the value under 1024
// after rounding, with two decimals and a '.' as decimal sign: "10.00 MB".
// Fails for a negative or non-finite count.
Status ksFormatByteSizeEx(double bytes, std::string* result);

// Bytes the user can still write on the volume holding path (statvfs
// f_bavail * f_frsize; GetDiskFreeSpaceExW on Windows), and the volume's
// size. Fail for a missing path.
Status ksGetDiskSpaceFree(const std::string* path, double* result);
Status ksGetDiskSpaceTotal(const std::string* path, double* result);

// Replaces the volume query behind the two space functions (statvfs; an empty
// function restores it), so that a test can make one query fail.
using VolumeQuery = std::function<int(const char* path, struct statvfs* info)>;
void setVolumeQuery(VolumeQuery query);

// True (-1) when the path names an existing folder (a link to one counts).
Status ksIsDirectoryExist(const std::string* path, Bool16* result);

// The characters from text up to the first NUL. Fails for a null pointer.
Status ksGetStringFromPointerA(const char* text, std::string* result);

}  // namespace kestovsupport
