#include "ui/win32/system_api.h"

#include <objbase.h>

#include <string>

namespace varnolix::win32 {
namespace {

HMODULE SystemLibrary(const wchar_t* library) noexcept {
    if (HMODULE loaded = GetModuleHandleW(library)) {
        return loaded;
    }
    // Only from the system folder, never from beside the program. Windows 7
    // without its 2011 loader update knows no search flags: it is given the
    // folder itself.
    if (HMODULE loaded = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return loaded;
    }
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    std::wstring path(folder, length);
    path.append(L"\\").append(library);
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

FARPROC SystemFunction(const wchar_t* library, const char* name) noexcept {
    HMODULE module = SystemLibrary(library);
    return module == nullptr ? nullptr : GetProcAddress(module, name);
}

UINT SystemDpi() noexcept {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT WindowDpi(HWND window) noexcept {
    using ForWindow = UINT WINAPI(HWND);
    static auto* const forWindow = SystemFunctionAs<ForWindow>(L"user32.dll", "GetDpiForWindow");
    const UINT dpi = forWindow != nullptr ? forWindow(window) : 0;
    return dpi != 0 ? dpi : SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) noexcept {
    using ForDpi = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
    static auto* const forDpi = SystemFunctionAs<ForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
    if (forDpi == nullptr || forDpi(&rect, style, FALSE, exStyle, dpi) == FALSE) {
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
}

void KeepDialogManagerFromScaling(HWND dialog) noexcept {
    using ForDialog = BOOL WINAPI(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
    using ForControl = BOOL WINAPI(HWND, DIALOG_CONTROL_DPI_CHANGE_BEHAVIORS, DIALOG_CONTROL_DPI_CHANGE_BEHAVIORS);
    static auto* const forDialog = SystemFunctionAs<ForDialog>(L"user32.dll", "SetDialogDpiChangeBehavior");
    static auto* const forControl = SystemFunctionAs<ForControl>(L"user32.dll", "SetDialogControlDpiChangeBehavior");
    if (forDialog != nullptr) {
        forDialog(dialog, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
    }
    if (forControl != nullptr) {
        constexpr auto all =
            static_cast<DIALOG_CONTROL_DPI_CHANGE_BEHAVIORS>(DCDC_DISABLE_FONT_UPDATE | DCDC_DISABLE_RELAYOUT);
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            forControl(child, all, all);
        }
    }
}

NONCLIENTMETRICSW NonClientMetrics(UINT dpi) noexcept {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    using ForDpi = BOOL WINAPI(UINT, UINT, void*, UINT, UINT);
    static auto* const forDpi = SystemFunctionAs<ForDpi>(L"user32.dll", "SystemParametersInfoForDpi");
    if (forDpi != nullptr && forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi) != FALSE) {
        return metrics;
    }
    // Before Windows 10 1607 the metrics are the system DPI's.
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    const auto systemDpi = static_cast<int>(SystemDpi());
    for (LOGFONTW* font : {&metrics.lfCaptionFont, &metrics.lfSmCaptionFont, &metrics.lfMenuFont, &metrics.lfStatusFont,
                           &metrics.lfMessageFont}) {
        font->lfHeight = MulDiv(font->lfHeight, static_cast<int>(dpi), systemDpi);
    }
    return metrics;
}

ComApartment::ComApartment() noexcept {
    using Initialize = HRESULT WINAPI(void*, DWORD);
    if (auto* initialize = SystemFunctionAs<Initialize>(L"ole32.dll", "CoInitializeEx")) {
        entered_ = SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    }
}

ComApartment::~ComApartment() {
    using Uninitialize = void WINAPI();
    if (entered_) {
        if (auto* uninitialize = SystemFunctionAs<Uninitialize>(L"ole32.dll", "CoUninitialize")) {
            uninitialize();
        }
    }
}

}  // namespace varnolix::win32
