// The few Windows calls the program makes, under their Windows names, for
// both builds: platform/win32/ makes the real calls, platform/qt/ and
// platform/linux/ their Linux stand-ins.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

// What a paint event hands over: the window being painted and the backend's
// drawing surface for it.
struct DeviceContext {
    Handle window = 0;
    void* native = nullptr;
};

// Paints into the window the part of the desktop background that lies under
// it: the desktop's image where it can be had, else the desktop colour.
// Returns non-zero on success.
std::int32_t PaintDesktop(const DeviceContext& dc);

// Moves the keyboard focus to the control with this handle. Returns the handle
// that had the focus before, or 0.
Handle SetFocus(Handle control);

// Pauses the calling thread for that long. Meanwhile the windows still
// repaint and answer screen readers (on Windows the messages sent to them,
// WM_GETOBJECT among them, and their paints), but no input, close request,
// signal or other request of the user's is taken in: each waits for the
// next DoEvents, so a stop request still counts from the yield.
void Sleep(std::uint32_t milliseconds);

// What the toolkit needs before the first window; safe to call more than once.
void InitCommonControls();

// The buffer size PathStripToRootA may write into.
inline constexpr std::size_t kMaxPath = 4096;

// Cuts a path (UTF-8), in place, to the root of its volume. Returns non-zero
// when the path has a root, 0 for a relative or empty path, which is left
// untouched. The buffer holds at least kMaxPath bytes.
// - Windows: the shell's PathStripToRootA on an ANSI copy ("C:\\" for
//   "C:\\a\\b"); where that copy lost characters (a share named outside
//   the ANSI code page), the root is cut from the wide original instead.
// - Linux: the mount point of the filesystem that holds the folder, found
//   through symbolic links and bind mounts; for a folder that does not exist
//   yet, its nearest existing ancestor decides. When the root is a prefix of
//   the path (the usual case) a NUL is written behind it; otherwise the buffer
//   is overwritten with the root.
std::int32_t PathStripToRootA(char* path);

}  // namespace platform
