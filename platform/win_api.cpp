/*
 * Implements the pause by blocking the calling thread for the given milliseconds.
 */
#include "platform/win_api.h"

#include <chrono>
#include <thread>

namespace platform {

void Sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
