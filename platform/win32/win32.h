// What the Win32 backend's parts share: text conversions, handles, errors.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform::win32 {

// The core's UTF-8 text against the system's UTF-16, losslessly: a name
// holding an unpaired surrogate, which NTFS takes, crosses as WTF-8 (the
// surrogate's own three bytes) and comes back as it was.
std::wstring toWide(const std::string& text);
std::string fromWide(const std::wstring& text);
std::string fromWide(const wchar_t* text);

// UTF-8 against the system's ANSI code page, for the 8-bit calls.
std::string toAnsi(const std::string& text);
std::string fromAnsi(const std::string& text);

// The running program's full path, however long (GetModuleFileNameW into a
// buffer grown until the name fits); empty when it cannot be had.
std::wstring modulePath();

// Gives a control the name a screen reader says for it (the shell's
// accessibility property service, made at run time); false where the system
// does not take it.
bool setAccessibleName(HWND control, const std::wstring& name);

inline HWND hwndOf(Handle handle) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle));
}
inline Handle handleOf(HWND window) {
    return static_cast<Handle>(reinterpret_cast<std::intptr_t>(window));
}

// The error number a Windows error code (GetLastError) maps onto.
std::int32_t errorNumberFromWin32(DWORD code);
// Raises the failure that GetLastError's code maps onto.
[[noreturn]] void raiseLastError();

// Closes a handle with close when it goes.
template <BOOL(WINAPI* close)(HANDLE)>
class OwnedHandle {
  public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    // Closes now; false when the close failed.
    bool reset() {
        bool closed = true;
        if (valid()) closed = close(handle_) != 0;
        handle_ = nullptr;
        return closed;
    }

  private:
    HANDLE handle_;
};

// A kernel handle (a file, a process) and a FindFirstFileW search.
using UniqueHandle = OwnedHandle<CloseHandle>;
using FindHandle = OwnedHandle<FindClose>;

// Closes a registry key when it goes.
class UniqueKey {
  public:
    UniqueKey() = default;
    ~UniqueKey() {
        if (key_) RegCloseKey(key_);
    }
    UniqueKey(const UniqueKey&) = delete;
    UniqueKey& operator=(const UniqueKey&) = delete;
    HKEY get() const { return key_; }
    HKEY* receive() { return &key_; }

  private:
    HKEY key_ = nullptr;
};

}  // namespace platform::win32
