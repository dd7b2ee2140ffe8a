/*
 * Converts text between the program's byte strings and the UTF-16 of Windows calls, finds the
 * executable's path and turns Win32 error codes into the program's error numbers. toWide and
 * fromWide are the main pair and keep unpaired surrogates; the ANSI helpers pass through the same
 * wide form, where characters can be lost. raiseLastError depends on the thread's last error, so
 * it has to follow the failed call directly.
 */
#include "platform/error.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

namespace {

// Asks for the length first, then converts into a buffer of that size. Empty text returns early
// because the system call treats a zero length as an error.
std::wstring widen(UINT codePage, const std::string& text) {
    if (text.empty()) return {};
    int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

// A character the code page lacks is replaced, not reported. Under CP_UTF8 a lone surrogate would
// be replaced too, so toWtf8 keeps those away from here.
std::string narrow(UINT codePage, const std::wstring& text) {
    if (text.empty()) return {};
    int length = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string out(length, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), out.data(), length, nullptr,
                        nullptr);
    return out;
}

// A name on Windows is UTF-16 code units, not always paired: NTFS takes an
// unpaired surrogate in a name. The core's text is then WTF-8, UTF-8
// generalized so that a lone surrogate has the three bytes of its code
// point (ED A0 80 to ED BF BF), and both ways lose nothing.
std::string toWtf8(const std::wstring& text) {
    std::string out;
    // Everything before start is already in out; a valid run is converted in one piece when a lone
    // surrogate or the end closes it.
    std::size_t start = 0;
    auto flushValid = [&](std::size_t end) {
        out += narrow(CP_UTF8, text.substr(start, end - start));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;  // a pair: UTF-8 as it is
            continue;
        }
        if (!high && !low) continue;
        flushValid(i);
        // For 0xDC01 the three bytes are ED, B0 and 81.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
        start = i + 1;
    }
    flushValid(text.size());
    return out;
}

std::wstring fromWtf8(const std::string& text) {
    std::wstring out;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        // ED alone is not enough: followed by 80 to 9F it starts an ordinary character below
        // U+D800, which stays in the valid run.
        if (byte(i) != 0xED || byte(i + 1) < 0xA0 || byte(i + 1) > 0xBF ||
            (byte(i + 2) & 0xC0) != 0x80)
            continue;
        out += widen(CP_UTF8, text.substr(start, i - start));
        // ED B0 81 gives 0xD000 | 0xC00 | 0x01 = 0xDC01. Two encoded halves in a row come out as a
        // real pair, which fromWide then writes as four-byte UTF-8.
        out += static_cast<wchar_t>(0xD000 | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F));
        i += 2;
        start = i + 1;
    }
    out += widen(CP_UTF8, text.substr(start));
    return out;
}

}  // namespace

std::wstring toWide(const std::string& text) {
    return fromWtf8(text);
}
std::string fromWide(const std::wstring& text) {
    return toWtf8(text);
}
std::string fromWide(const wchar_t* text) {
    return text ? fromWide(std::wstring(text)) : "";
}
std::string toAnsi(const std::string& text) {
    return narrow(CP_ACP, toWide(text));
}
std::string fromAnsi(const std::string& text) {
    return fromWide(widen(CP_ACP, text));
}

std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    // A path that does not fit is cut and the returned length equals the buffer size, so the
    // buffer doubles from 260 and the call is repeated. The last size tried is 16640; the next,
    // 33280, ends the loop with an empty result.
    while (path.size() <= 32768) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return path.substr(0, length);  // it fitted
        path.resize(path.size() * 2);
    }
    return {};
}

// A missing file and a missing folder get the same number, so a caller that tells them apart, as
// Kill does, must look at the Win32 code first. Unlisted codes, 0 among them, become
// kPathFileAccessError.
std::int32_t errorNumberFromWin32(DWORD code) {
    switch (code) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return kDiskFull;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return kPermissionDenied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return kPathNotFound;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return kOutOfMemory;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return kFileAlreadyExists;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return kFileAlreadyOpen;
        case ERROR_INVALID_PARAMETER:
            return kInvalidCall;
        default:
            return kPathFileAccessError;
    }
}

void raiseLastError() {
    raiseFailure(errorNumberFromWin32(GetLastError()));
}

}  // namespace platform::win32
