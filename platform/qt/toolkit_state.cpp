/*
 * Holds two one-way flags that nothing here resets; the one signal handlers read is a volatile
 * sig_atomic_t.
 */
#include "platform/qt/toolkit_state.h"

#include <csignal>

namespace platform::qt {

namespace {
bool exiting = false;
volatile std::sig_atomic_t shown = 0;
}  // namespace

bool toolkitGone() {
    return exiting;
}

void markToolkitGone() {
    exiting = true;
}

void windowShown() {
    shown = 1;
}

bool aWindowWasShown() {
    return shown != 0;
}

}  // namespace platform::qt
