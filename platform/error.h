// Failures and the error state.
//
// A failing platform or support call raises a Failure. Where it goes from there
// is decided by the failure mode of the running procedure (failure_modes.h):
// without a trap it ends the program with the error report; in
// continue-past-failures mode it is recorded in the error state and the
// procedure goes on with its next step.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// Error numbers in the style of the old runtime.
enum ErrorNumber : std::int32_t {
    kNoError = 0,
    kInvalidCall = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kTypeMismatch = 13,
    kFileNotFound = 53,
    kFileAlreadyOpen = 55,
    kFileAlreadyExists = 58,
    kDiskFull = 61,
    kPermissionDenied = 70,
    kPathFileAccessError = 75,
    kPathNotFound = 76,
};

// The fixed description of an error number ("Disk full" for 61); numbers
// outside the table give "Application-defined or object-defined error".
std::string errorDescription(std::int32_t number);

// The error number an operating-system error (an errno value) maps onto.
std::int32_t errorNumberFromErrno(int errnoValue);

class Failure : public std::runtime_error {
  public:
    Failure(std::int32_t number, std::string description);
    explicit Failure(std::int32_t number);
    std::int32_t number() const { return number_; }
    const std::string& description() const { return description_; }

  private:
    std::int32_t number_;
    std::string description_;
};

// Raises the failure with this number and its table description.
[[noreturn]] void raiseFailure(std::int32_t number);
// Raises the failure that an operating-system error maps onto.
[[noreturn]] void raiseOsError(int errnoValue);

// The error state: number and description of the most recent failure, 0 when
// none. Only selecting continue-past-failures clears it.
class ErrorState {
  public:
    std::int32_t number() const { return number_; }
    const std::string& description() const { return description_; }
    bool holdsFailure() const { return number_ != 0; }
    void record(const Failure& failure);
    void clear();

  private:
    std::int32_t number_ = 0;
    std::string description_;
};

// The program's one error state.
ErrorState& Err();

}  // namespace platform
