/*
 * Turns the status-returning library calls into functions that return their result or raise a
 * failure. Each wrapper passes the addresses of its locals and arguments to the library function
 * of the same name and sends the status through one shared check. The ks alias keeps the two sets
 * of equal names apart. No state is kept between calls here.
 */
#include "support/support_library.h"

#include "platform/error.h"
#include "support/kestovsupport.h"

namespace support {

namespace ks = kestovsupport;

namespace {

// A negative status is the negated error number.
void check(ks::Status status) {
    // A status of -53 raises failure 53; zero and positive statuses pass.
    if (status < 0) platform::raiseFailure(-status);
}

}  // namespace

void ksRegisterAppPath() {
    // The library's output carries nothing beyond the status, so it is dropped.
    std::int32_t ignored = 0;
    check(ks::ksRegisterAppPath(&ignored));
}

Bool16 ksIsInIDE() {
    Bool16 result = 0;
    // On failure check leaves by an exception, so the initial 0 never reaches the caller as an
    // answer.
    check(ks::ksIsInIDE(&result));
    return result;
}

Handle ksGetThunderMainHandle() {
    // A returned handle is never 0, as the library reports that case as a failure.
    Handle result = 0;
    check(ks::ksGetThunderMainHandle(&result));
    return result;
}

void ksSetWindowResIconAll(Handle window, const std::string& resourceName) {
    check(ks::ksSetWindowResIconAll(window, &resourceName));
}

void ksCenterFormEx(Handle window) {
    std::int32_t ignored = 0;
    check(ks::ksCenterFormEx(window, &ignored));
}

void ksHighlightText(Handle textBox) {
    check(ks::ksHighlightText(textBox));
}

std::int32_t ksGetRnd(std::int32_t lower, std::int32_t upper) {
    std::int32_t result = 0;
    // A lower bound above the upper one raises kInvalidCall.
    check(ks::ksGetRnd(lower, upper, &result));
    return result;
}

std::string ksBuildFileName(const std::string& folder, const std::string& name) {
    std::string result;
    check(ks::ksBuildFileName(&folder, &name, &result));
    return result;
}

std::string ksFormatLong(std::int32_t value) {
    std::string result;
    check(ks::ksFormatLong(value, &result));
    return result;
}

std::string ksFormatByteSizeEx(double bytes) {
    std::string result;
    check(ks::ksFormatByteSizeEx(bytes, &result));
    return result;
}

double ksGetDiskSpaceFree(const std::string& path) {
    double result = 0;
    check(ks::ksGetDiskSpaceFree(&path, &result));
    return result;
}

double ksGetDiskSpaceTotal(const std::string& path) {
    double result = 0;
    check(ks::ksGetDiskSpaceTotal(&path, &result));
    return result;
}

Bool16 ksIsDirectoryExist(const std::string& path) {
    Bool16 result = 0;
    check(ks::ksIsDirectoryExist(&path, &result));
    return result;
}

// The pointer goes to the library as it is, with no null test here.
std::string ksGetStringFromPointerA(const char* text) {
    std::string result;
    check(ks::ksGetStringFromPointerA(text, &result));
    return result;
}

}  // namespace support
