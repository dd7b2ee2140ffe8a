// Sub-windows: the message boxes, folder picker and About box that run an
// event loop of their own on top of a form. A form unloaded while one of them
// is up (an outside close request arrives in that loop) must outlive it:
// its window is deleted only once every sub-window has returned.
#pragma once

#include <QWidget>

namespace platform::qt {

// Held for the whole life of a sub-window, from before it shows until its
// event loop has returned.
class SubWindowScope {
  public:
    SubWindowScope();
    ~SubWindowScope();
    SubWindowScope(const SubWindowScope&) = delete;
    SubWindowScope& operator=(const SubWindowScope&) = delete;
};

// True while any sub-window is up.
bool subWindowOpen();

// Closes every open sub-window as its Cancel would: each returns as soon as
// control reaches its event loop again.
void closeSubWindows();

// Deletes window at once (deferred to its event loop) when no sub-window is
// up, else as soon as the last one has returned.
void deleteOnceSubWindowsReturned(QWidget* window);

}  // namespace platform::qt
