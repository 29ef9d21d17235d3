// varnolix: the plate lookup window on Windows.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "ui/win32/Unit1.h"
#include "ui/win32/system_api.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
    // The update button hands its address to the shell, which may pass it
    // to a COM server of the desktop's.
    const varnolix::win32::ComApartment apartment;
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The window is drawn in the look "Tablet Light" from its creation on.
    TForm1 Form1;
    if (Form1.Handle() == nullptr) {
        // Without its window the program can do nothing; say why it ends.
        const std::wstring message = L"无法创建主窗口（错误 " + std::to_wstring(GetLastError()) + L"）。";
        MessageBoxW(nullptr, message.c_str(), L"Varnolix", MB_OK | MB_ICONERROR);
        return 1;
    }
    Form1.Show();
    return Form1.Run();
}
