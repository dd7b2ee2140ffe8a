/*
 * Turns errno values and error numbers into thrown Failures and keeps the most recent recorded one
 * for later inspection. raiseOsError maps errno to a number, raiseFailure throws with the text
 * belonging to that number, and whoever catches it can copy it into the state behind Err().
 * Throwing alone leaves that state untouched.
 */
#include "platform/error.h"

#include <cerrno>
#include <utility>

namespace platform {

std::string errorDescription(std::int32_t number) {
    switch (number) {
        case kNoError:
            return "";
        case kInvalidCall:
            return "Invalid procedure call or argument";
        case kOverflow:
            return "Overflow";
        case kOutOfMemory:
            return "Out of memory";
        case kTypeMismatch:
            return "Type mismatch";
        case kFileNotFound:
            return "File not found";
        case kFileAlreadyOpen:
            return "File already open";
        case kFileAlreadyExists:
            return "File already exists";
        case kDiskFull:
            return "Disk full";
        case kPermissionDenied:
            return "Permission denied";
        case kPathFileAccessError:
            return "Path/File access error";
        case kPathNotFound:
            return "Path not found";
        default:
            return "Application-defined or object-defined error";
    }
}

// Several errno values share one number, so the exact cause cannot be recovered from it. ENOENT
// covers a missing file as well as a missing folder, and both become kPathNotFound, never
// kFileNotFound.
std::int32_t errorNumberFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG:
            return kDiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return kPermissionDenied;
        case ENOENT:
        case ENOTDIR:
            return kPathNotFound;
        case ENOMEM:
            return kOutOfMemory;
        case EEXIST:
            return kFileAlreadyExists;
        case EBUSY:
        case ETXTBSY:
            return kFileAlreadyOpen;
        case EINVAL:
        case ENAMETOOLONG:
            return kInvalidCall;
        default:
            return kPathFileAccessError;
    }
}

// The base is initialised before the members, so it copies the text before the move takes it from
// the parameter.
Failure::Failure(std::int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

Failure::Failure(std::int32_t number) : Failure(number, errorDescription(number)) {}

void raiseFailure(std::int32_t number) {
    throw Failure(number);
}

void raiseOsError(int errnoValue) {
    raiseFailure(errorNumberFromErrno(errnoValue));
}

// Replaces whatever was recorded before, so of several failures only the last survives.
void ErrorState::record(const Failure& failure) {
    number_ = failure.number();
    description_ = failure.description();
}

void ErrorState::clear() {
    number_ = 0;
    description_.clear();
}

// Built on the first call, so start-up code in other files can already use it.
ErrorState& Err() {
    static ErrorState state;
    return state;
}

}  // namespace platform
