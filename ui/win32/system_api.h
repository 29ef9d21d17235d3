// What the window asks of Windows beyond Windows 7's user32, gdi32 and
// comctl32: functions that later versions added, found when the window
// first needs them and replaced by their Windows 7 equivalent where the
// system lacks them, and the DLLs it needs only now and then. The program
// so starts on Windows 7 SP1 and uses per-monitor DPI where there is one.
// Safe from any thread.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace varnolix::win32 {

// Returns the function `name` of the system DLL `library` (loaded from the
// system folder on its first use, and kept), or nullptr where there is none.
FARPROC SystemFunction(const wchar_t* library, const char* name) noexcept;

// SystemFunction() as a pointer to a function of type `Function`.
template <typename Function>
Function* SystemFunctionAs(const wchar_t* library, const char* name) noexcept {
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(SystemFunction(library, name)));
}

// Returns the dots per inch of the screen the program was started on.
UINT SystemDpi() noexcept;

// Returns the dots per inch of the screen `window` is on, where Windows
// tells each screen's apart (Windows 10 1607 on), and SystemDpi() before.
UINT WindowDpi(HWND window) noexcept;

// Grows `rect`, a client area, to the window around it with `style` and
// `exStyle`, its frame as it is drawn at `dpi` (at the system's DPI before
// Windows 10 1607).
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) noexcept;

// Stops the dialog manager from moving, resizing and re-fonting `dialog`
// and its controls when it moves to a screen of another density (Windows 10
// 1703 on; nothing before, where the manager does none of it).
void KeepDialogManagerFromScaling(HWND dialog) noexcept;

// Returns the metrics of window frames, menus, status bars and message
// boxes, their faces among them, as they are at `dpi`.
NONCLIENTMETRICSW NonClientMetrics(UINT dpi) noexcept;

// Puts the calling thread into a single-threaded COM apartment for the
// object's lifetime, as the shell asks of a thread that hands it addresses.
class ComApartment {
public:
    ComApartment() noexcept;
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ComApartment(ComApartment&&) = delete;
    ComApartment& operator=(ComApartment&&) = delete;

private:
    bool entered_ = false;
};

}  // namespace varnolix::win32
