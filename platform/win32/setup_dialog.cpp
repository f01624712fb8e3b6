/*
 * Shows a modal dialog for picking a resolution and a window style and writes the choice into the
 * caller's StartupSettings. show() passes its own address through DialogBoxIndirectParamA;
 * dialogProcedure keeps it in currentDialog and forwards messages to handleMessage. WM_INITDIALOG
 * leads to initialise, which fills modes_ and both combo boxes, and IDOK leads to run, which turns
 * the selected rows back into settings. Rows are matched by index alone, so the boxes must keep
 * the order in which they were filled.
 */
#include "platform/win32/setup_dialog.h"

#include <algorithm>
#include <cstdio>

#include <windows.h>

namespace vexa::platform {

namespace {

// Predefined window class atoms, which a dialog template may hold in place of a class name.
constexpr std::uint16_t kButton = 0x0080;
constexpr std::uint16_t kStatic = 0x0082;
constexpr std::uint16_t kComboBox = 0x0085;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The dialog procedure reaches its dialog through this; stored on WM_INITDIALOG.
SetupDialog* currentDialog = nullptr;

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) currentDialog = reinterpret_cast<SetupDialog*>(lParam);
    // Before WM_INITDIALOG the dialog manager's default handling answers.
    if (currentDialog == nullptr) return FALSE;
    return currentDialog->handleMessage(dialog, message, wParam, lParam);
}

// The order carries meaning: run() casts the selected row straight to WindowStyle, so these
// entries must follow the enumerators' values.
const char* const kWindowStyles[] = {"Windowed", "Fullscreen", "Borderless"};

}  // namespace

const char* aspectLabel(std::int32_t width, std::int32_t height) {
    if (height == 0) return "";
    // Dividing in double and rounding once to float makes the exact comparisons below work: 1920 x
    // 1080 and 2560 x 1440 both give the same float as 16.0f / 9.0f, while 1366 x 768 gives about
    // 1.7786 and gets no label.
    const float ratio = static_cast<float>(static_cast<double>(width) / static_cast<double>(height));
    if (ratio == 4.0f / 3.0f) return " (4:3)";
    if (ratio == 1.25f) return " (5:4)";
    if (ratio == 16.0f / 9.0f) return " (16:9)";
    if (ratio == 1.6f) return " (16:10)";
    return "";
}

void DisplayModeList::consider(std::int32_t width, std::int32_t height, std::uint32_t bitsPerPixel) {
    if (bitsPerPixel != 32 || count_ >= kMaxDisplayModes) return;
    // Only the previous entry is compared, so 800x600, 800x600, 1024x768, 800x600 yields three
    // rows, the last repeating the first.
    if (count_ > 0 && modes_[count_ - 1].width == width && modes_[count_ - 1].height == height) return;
    modes_[count_++] = {width, height};
}

void fitLabel(void* window, std::int32_t id, std::int32_t nextId) {
    auto* dialog = static_cast<HWND>(window);
    HWND label = GetDlgItem(dialog, id);
    HWND next = GetDlgItem(dialog, nextId);
    if (label == nullptr || next == nullptr) return;
    char text[64] = {};
    const int length = GetWindowTextA(label, text, sizeof text);
    HDC dc = GetDC(label);
    if (dc == nullptr) return;
    // A fresh DC carries the system font, so the label's own font has to be selected before
    // measuring; the previous object goes back in before the DC is released.
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    const bool measured = GetTextExtentPoint32A(dc, text, length, &extent) != 0;
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    if (!measured) return;
    auto boxOf = [dialog](HWND control) {
        RECT box{};
        GetWindowRect(control, &box);
        // GetWindowRect answers in screen coordinates; mapping the two corners brings them into
        // the dialog's client area, which SetWindowPos expects for a child.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        return box;
    };
    const RECT box = boxOf(label);
    const RECT nextBox = boxOf(next);
    RECT margin{0, 0, 4, 0};  // the dialog's edge margin, 4 dialog units
    MapDialogRect(dialog, &margin);
    // With the column ending at 122, a margin of 8 and text 90 wide, the label starts at 32; text
    // 130 wide would start at -8 and is held at 8.
    const LONG left = std::max<LONG>(margin.right, box.right - extent.cx);
    const LONG right = std::max<LONG>(box.right, nextBox.left - 1);
    SetWindowLongA(label, GWL_STYLE, (GetWindowLongA(label, GWL_STYLE) & ~SS_TYPEMASK) | SS_LEFT);
    SetWindowPos(label, nullptr, left, box.top, right - left, box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

DialogTemplate setupDialogTemplate() {
    DialogFont font;
    font.pointSize = 8;
    font.weight = 400;
    font.italic = 0;
    font.charset = 238;
    font.typeface = "Segoe UI";
    DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 187, 68,
                     "quorvel vexa engine", font);
    // Item order is also tab order, and Run comes first, so it receives the initial focus.
    t.addItem(kButton, IDOK, "Run", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 48, 120, 14);
    t.addItem(kButton, IDCANCEL, "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 6, 48, 50, 14);
    t.addItem(kStatic, kResolutionLabel, "Resolution:", kChild | WS_GROUP | SS_RIGHT, 12, 20, 49, 10);
    // The height of 125 covers the dropped-down list as well as the closed box. CBS_SORT must stay
    // off, or rows would no longer match modes_.
    t.addItem(kComboBox, kResolutionList, "", kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 66, 18, 108, 125);
    t.addItem(kStatic, kBrandLabel, "Q U O R V E L   D E S I G N", kChild | WS_GROUP | SS_CENTER, 5, 6, 175, 10);
    t.addItem(kStatic, kWindowStyleLabel, "Window style:", kChild | WS_GROUP | SS_RIGHT, 12, 35, 49, 10);
    t.addItem(kComboBox, kWindowStyleList, "", kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 66, 33, 108, 125);
    return t;
}

bool SetupDialog::show(void* instance, StartupSettings& settings) {
    (void)instance;  // the template needs no module: it lives in memory
    settings_ = &settings;
    const DialogTemplate t = setupDialogTemplate();
    const INT_PTR result = DialogBoxIndirectParamA(nullptr, static_cast<LPCDLGTEMPLATEA>(t.data()), nullptr,
                                                   dialogProcedure, reinterpret_cast<LPARAM>(this));
    if (currentDialog == this) currentDialog = nullptr;
    return result != 0;  // -1, a dialog that could not be made, goes on as Run
}

void SetupDialog::initialise(void* window) {
    auto* dialog = static_cast<HWND>(window);
    fitLabel(dialog, kResolutionLabel, kResolutionList);
    fitLabel(dialog, kWindowStyleLabel, kWindowStyleList);
    // Starts from an empty list so that a second show() does not append to the first one's modes.
    modes_ = DisplayModeList();
    for (DWORD number = 0;; ++number) {
        DEVMODEA mode;
        ZeroMemory(&mode, sizeof mode);
        // Cleared, then its size stated as the call's contract asks (Wine also fills a
        // structure whose size is 0).
        mode.dmSize = sizeof mode;
        if (!EnumDisplaySettingsA(nullptr, number, &mode)) break;
        modes_.consider(static_cast<std::int32_t>(mode.dmPelsWidth), static_cast<std::int32_t>(mode.dmPelsHeight),
                        mode.dmBitsPerPel);
    }
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    for (std::uint32_t i = 0; i < modes_.count(); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%d * %d%s", static_cast<int>(modes_[i].width),
                      static_cast<int>(modes_[i].height), aspectLabel(modes_[i].width, modes_[i].height));
        SendDlgItemMessageA(dialog, kResolutionList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // The row matching the current screen is preselected; the size already in the settings is
        // not consulted.
        if (modes_[i].width == screenWidth && modes_[i].height == screenHeight)
            SendDlgItemMessageA(dialog, kResolutionList, CB_SETCURSEL, i, 0);  // a later match wins
    }
    for (const char* style : kWindowStyles)
        SendDlgItemMessageA(dialog, kWindowStyleList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style));
    SendDlgItemMessageA(dialog, kWindowStyleList, CB_SETCURSEL, static_cast<WPARAM>(settings_->windowStyle), 0);
}

void SetupDialog::run(void* window) {
    auto* dialog = static_cast<HWND>(window);
    const LRESULT mode = SendDlgItemMessageA(dialog, kResolutionList, CB_GETCURSEL, 0, 0);
    // No resolution selected (the desktop size is not listed): the settings keep their size.
    if (mode != CB_ERR && mode >= 0 && static_cast<std::uint32_t>(mode) < modes_.count()) {
        settings_->width = modes_[static_cast<std::uint32_t>(mode)].width;
        settings_->height = modes_[static_cast<std::uint32_t>(mode)].height;
    }
    const LRESULT style = SendDlgItemMessageA(dialog, kWindowStyleList, CB_GETCURSEL, 0, 0);
    // CB_ERR is -1 and fails the range test, so with no row selected the settings keep their
    // style.
    if (style >= 0 && style <= 2) settings_->windowStyle = static_cast<WindowStyle>(style);
    // The 1 becomes DialogBoxIndirectParamA's result, which show() reports as true; Cancel passes
    // 0.
    EndDialog(dialog, 1);
}

std::intptr_t SetupDialog::handleMessage(void* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
    auto* dialog = static_cast<HWND>(window);
    switch (message) {
    case WM_INITDIALOG: initialise(dialog); return TRUE;  // the default focus
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            run(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {  // also Escape and the close box
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace vexa::platform
