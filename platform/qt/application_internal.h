// What the backend's parts, and the tests, share of the start-up.
#pragma once

#include <cstdint>

namespace platform::qt {

// Sets up the toolkit on an existing QApplication: fonts, key preview, the
// outside close requests and the hidden application window. Idempotent.
void prepareToolkit();

// Called as a form is first shown: from then on a signal that asks the
// program to end (SIGTERM, SIGINT, SIGHUP) is a close request of every form;
// before it, such a signal ends the program at once.
void windowShown();

// Runs the close query with this reason on every loaded form; true when all of
// them unloaded.
bool closeAllForms(std::int16_t unloadMode);

// True once the process has begun to exit (after the run's end, or when Qt
// itself ends the process because the display went away): from then on no
// window may be hidden or destroyed, since Qt's own state may be gone.
bool toolkitGone();

}  // namespace platform::qt
