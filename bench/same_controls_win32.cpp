// The yardstick for the Windows window's start-up that is the same window
// without its program: the dialog window with the same frame, caption and
// icon, and the same 21 controls (classes, styles, texts, faces, status bar,
// page control), each made at its place in its face, under the same
// manifest; but no table, no handlers and no queries. bench/startup-windows.sh
// times the program against it.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>

#include <array>
#include <string>

#include "ui/rules/Settings.h"
#include "ui/rules/window_rules.h"
#include "ui/win32/resource.h"

namespace {

enum class Face { None, Window, Row, Result, Status };

struct Control {
    int id;
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD exStyle;
    DWORD style;
    int left;
    int top;
    int width;
    int height;
    Face face;
};

constexpr DWORD Shown = WS_CHILD | WS_VISIBLE;
constexpr DWORD Hidden = WS_CHILD;

// In the window's order, the topmost first, at 96 dots per inch. Edits have
// the sunken edge a dialog gives an edit with a border.
constexpr DWORD Sunken = WS_EX_CLIENTEDGE;
constexpr std::array<Control, 21> Controls = {{
    {IDC_BUTTON1, L"Button", L"退出", 0, Shown | BS_PUSHBUTTON | WS_TABSTOP, 415, 295, 75, 25, Face::Window},
    {IDC_BUTTON2, L"Button", L"软件更新", 0, Shown | BS_PUSHBUTTON | WS_TABSTOP, 325, 295, 75, 25, Face::Window},
    {IDC_NAME_COMBOBOX1, L"Static", L"省份简称", 0, Hidden | SS_LEFT, 107, 60, 0, 0, Face::None},
    {IDC_COMBOBOX1, L"ComboBox", L"", 0, Shown | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 107, 60, 58,
     300, Face::Row},
    {IDC_BUTTON3, L"Button", L"查询", 0, Shown | BS_PUSHBUTTON | WS_TABSTOP, 211, 61, 75, 25, Face::Window},
    {IDC_NAME_EDIT1, L"Static", L"号牌字母", 0, Hidden | SS_LEFT, 166, 60, 0, 0, Face::None},
    {IDC_EDIT1, L"Edit", L"A", Sunken, Shown | ES_AUTOHSCROLL | WS_TABSTOP, 166, 60, 39, 27, Face::Row},
    {IDC_NAME_EDIT2, L"Static", L"地名", 0, Hidden | SS_LEFT, 107, 93, 0, 0, Face::None},
    {IDC_EDIT2, L"Edit", L"北京", Sunken, Shown | ES_AUTOHSCROLL | WS_TABSTOP, 107, 93, 98, 27, Face::Row},
    {IDC_BUTTON4, L"Button", L"查询", 0, Shown | BS_PUSHBUTTON | WS_TABSTOP, 211, 93, 75, 25, Face::Window},
    {IDC_LABEL2, L"Static", L"按车牌", 0, Shown | SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_CLIPSIBLINGS, 36, 63, 57, 19,
     Face::Row},
    {IDC_LABEL3, L"Static", L"按其他                    如: 京A或北京", 0,
     Shown | SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_CLIPSIBLINGS, 36, 96, 420, 19, Face::Row},
    {IDC_NAME_MEMO_SHOW, L"Static", L"查询结果", 0, Hidden | SS_LEFT, 6, 164, 0, 0, Face::None},
    {IDC_MEMO_SHOW, L"Edit", L"", Sunken,
     Shown | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, 6, 164, 494, 119, Face::Result},
    {IDC_GROUPBOX1, L"Button", L"查询类型", 0, Shown | BS_GROUPBOX | WS_CLIPSIBLINGS, 4, 28, 498, 121, Face::Window},
    {IDC_GROUPBOX2, L"Button", L"查询结果", 0, Shown | BS_GROUPBOX | WS_CLIPSIBLINGS, 4, 149, 498, 136, Face::Window},
    {IDC_LABEL1, L"Static", L"", 0, Hidden | SS_CENTER | SS_NOPREFIX, 196, 180, 98, 13, Face::Window},
    {IDC_PAGECONTROL1, WC_TABCONTROLW, L"", 0,
     Shown | TCS_BUTTONS | TCS_FOCUSONBUTTONDOWN | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 506, 289, Face::Window},
    {IDC_STATUSBAR1, STATUSCLASSNAMEW, L"", 0, Shown | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0, 328, 506,
     19, Face::Status},
    {IDC_EDIT_SOFTVER, L"Edit", L"", 0, Hidden | ES_AUTOHSCROLL, 16, 303, 121, 21, Face::None},
    {IDC_MEMO_DATA, L"Static", L"", 0, Hidden | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 56, 528, 393, 89, Face::None},
}};

constexpr std::array<const wchar_t*, 31> Provinces = {
    L"京", L"沪", L"津", L"冀", L"晋", L"蒙", L"辽", L"吉", L"黑", L"苏", L"浙", L"皖", L"闽", L"赣", L"鲁", L"豫",
    L"鄂", L"湘", L"粤", L"桂", L"琼", L"渝", L"川", L"贵", L"云", L"藏", L"陕", L"甘", L"青", L"宁", L"新"};

const wchar_t* Wide(std::u16string_view text) {
    return reinterpret_cast<const wchar_t*>(text.data());
}

int Scaled(int pixels, int dpi) {
    return MulDiv(pixels, dpi, USER_DEFAULT_SCREEN_DPI);
}

HFONT SongFont(int pixels, int dpi) {
    return CreateFontW(-Scaled(pixels, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
}

std::array<HFONT, 4> fonts = {};

void MakeControls(HWND dialog) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    fonts = {SongFont(13, dpi), SongFont(19, dpi), SongFont(16, dpi), CreateFontIndirectW(&metrics.lfStatusFont)};
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const Control& control : Controls) {
        HWND made = CreateWindowExW(control.exStyle | WS_EX_NOPARENTNOTIFY, control.windowClass, control.text,
                                    control.style, Scaled(control.left, dpi), Scaled(control.top, dpi),
                                    Scaled(control.width, dpi), Scaled(control.height, dpi), dialog,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance, nullptr);
        if (control.face != Face::None) {
            SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[static_cast<int>(control.face) - 1]), FALSE);
        }
    }
    // The same texts as the window's.
    const std::u16string version(varnolix::window::SoftVersion);
    SetWindowTextW(GetDlgItem(dialog, IDC_EDIT_SOFTVER), Wide(version));
    SetWindowTextW(GetDlgItem(dialog, IDC_LABEL1), Wide(varnolix::settings::MakerAddress));
    HWND pages = GetDlgItem(dialog, IDC_PAGECONTROL1);
    TCITEMW page{};
    page.mask = TCIF_TEXT;
    page.pszText = const_cast<wchar_t*>(L"Varnolix");
    SendMessageW(pages, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&page));
    page.pszText = const_cast<wchar_t*>(L"关于");
    SendMessageW(pages, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&page));
    HWND province = GetDlgItem(dialog, IDC_COMBOBOX1);
    for (const wchar_t* item : Provinces) {
        SendMessageW(province, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageW(province, CB_SETCURSEL, 0, 0);
    // The province field as high as the window's.
    RECT box{};
    GetWindowRect(province, &box);
    const auto frame = static_cast<int>(box.bottom - box.top) -
                       static_cast<int>(SendMessageW(province, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int field = Scaled(27, dpi) - frame; field > 0; --field) {
        SendMessageW(province, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        GetWindowRect(province, &box);
        if (box.bottom - box.top <= Scaled(27, dpi)) {
            break;
        }
    }
    HWND status = GetDlgItem(dialog, IDC_STATUSBAR1);
    int part = -1;
    SendMessageW(status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&part));
    const std::u16string statusText = u"当前数据库版本:395 " + version;
    SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Wide(statusText)));

    for (const WPARAM size : {ICON_BIG, ICON_SMALL}) {
        const int side = size == ICON_BIG ? 0 : GetSystemMetrics(SM_CXSMICON);
        SendMessageW(dialog, WM_SETICON, size,
                     reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VARNOLIX), IMAGE_ICON, side,
                                                         side, side == 0 ? LR_DEFAULTSIZE | LR_SHARED : LR_SHARED)));
    }
    const auto style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
    RECT frameRect = {0, 0, Scaled(506, dpi), Scaled(347, dpi)};
    AdjustWindowRectEx(&frameRect, style, FALSE, 0);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = frameRect.right - frameRect.left;
    const int height = frameRect.bottom - frameRect.top;
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowTextW(dialog, Wide(u"Varnolix" + version));
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_BUTTON1)), TRUE);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG:
            MakeControls(dialog);
            return FALSE;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_CLOSE:
            DestroyWindow(dialog);
            return TRUE;
        case WM_DESTROY:
            PostQuitMessage(0);
            return TRUE;
        default:
            return FALSE;
    }
}

// The window as a template holds it, without its controls.
struct Template {
    DLGTEMPLATE header;
    WORD menu;
    WORD windowClass;
    WORD title;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int show) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    Template window{};
    window.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    HWND dialog = CreateDialogIndirectParamW(instance, &window.header, nullptr, DialogProc, 0);
    ShowWindow(dialog, show);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(dialog, &message) == FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    for (HFONT font : fonts) {
        DeleteObject(font);
    }
    return 0;
}
