// The application: its identity, its start-up and the yield to the window
// system.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

// The application object handed to the support objects.
struct AppIdentity {
    std::string companyName;  // "Kestov"
    std::string productName;  // "Vestrel"
    std::string title;        // "Kestov - Vestrel", the caption of every message box
    int major = 0;
    int minor = 0;
    int revision = 0;
    std::string exeName;  // the running executable's file name
};

const AppIdentity& App();

// The toolkit's start-up: prepares the window system, calls main and ends the
// process once main has returned and no window is loaded. Returns the exit
// status for the process entry.
int runApplication(int argc, char** argv, void (*main)());

// When the windows' pending repaints are made by DoEvents.
enum class Repaints {
    now,         // within the call, as every other pending event
    inThePause,  // at the start of the Sleep that must follow: the run's yield,
                 // whose lines then repaint while the pause waits anyway
};

// Lets the window system deliver every pending event once, then returns.
void DoEvents(Repaints repaints = Repaints::now);

// The handle of the hidden application window that owns the program's windows.
Handle applicationWindowHandle();

}  // namespace platform
