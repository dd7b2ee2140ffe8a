// What the backend's parts, and the tests, share of the start-up.
#pragma once

#include <cstdint>

namespace platform::qt {

// Sets up the toolkit on an existing QApplication: fonts, key preview, the
// outside close requests and the hidden application window. Idempotent.
void prepareToolkit();

// Runs the close query with this reason on every loaded form; true when all of
// them unloaded.
bool closeAllForms(std::int16_t unloadMode);

}  // namespace platform::qt
