// What every part of the Qt backend may know of the toolkit's state: below
// the application, the forms and their windows, which all read it.
#pragma once

namespace platform::qt {

// True once the process has begun to exit (after the run's end, or when Qt
// itself ends the process because the display went away): from then on no
// window may be hidden or destroyed, since Qt's own state may be gone.
bool toolkitGone();
void markToolkitGone();

// Called as a form is first shown: from then on a signal that asks the
// program to end (SIGTERM, SIGINT, SIGHUP) is a close request of every form;
// before it, such a signal ends the program at once.
void windowShown();
// Whether a form was shown yet; safe to ask in a signal handler.
bool aWindowWasShown();

}  // namespace platform::qt
