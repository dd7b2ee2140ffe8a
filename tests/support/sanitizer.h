// Whether the tests run in the AddressSanitizer build.
#pragma once

namespace testing_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

inline constexpr const char* kNoMemoryLimitUnderSanitizer =
    "AddressSanitizer reserves more address space than a memory limit allows";

}  // namespace testing_support
