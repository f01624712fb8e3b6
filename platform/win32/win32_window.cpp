/*
 * Creates the presentation window and turns its messages into state that the frame code polls.
 * create() passes `this` to CreateWindowExW, windowProcedure stores it in currentWindow on
 * WM_CREATE, and later messages go to handleMessage, which records quit requests, repaints and key
 * presses. Posted input waits until pumpMessage or waitForMessage is called, so the caller has to
 * do so regularly. destroy() undoes what create() did and also clears up after a create() that
 * failed halfway.
 */
#include "platform/win32/win32_window.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace vexa::platform {

namespace {

constexpr const wchar_t* kClassName = L"vexa";

// The window procedure reaches its window through this; stored on WM_CREATE.
Win32Window* currentWindow = nullptr;

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages sent before WM_CREATE, such as WM_NCCREATE, find no window yet and take the default
    // path.
    if (message == WM_CREATE)
        currentWindow = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (currentWindow == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return currentWindow->handleMessage(hwnd, message, wParam, lParam);
}

DWORD styleOf(WindowStyle style) {
    const DWORD popup = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return style == WindowStyle::Windowed ? popup | WS_CAPTION : popup;
}

std::wstring widen(const char* text) {
    if (text == nullptr || *text == '\0') return {};
    // Passing -1 makes the length include the terminating zero, so the buffer holds a complete C
    // string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::vector<wchar_t> wide(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    return std::wstring(wide.data());
}

// Call it directly after the failing function: another API call in between could replace the value
// GetLastError returns.
std::string lastError(const char* call) {
    char line[80];
    std::snprintf(line, sizeof line, "%s failed (error %lu)", call, static_cast<unsigned long>(GetLastError()));
    return line;
}

}  // namespace

bool Win32Window::create(std::uint32_t width, std::uint32_t height, WindowStyle style, const char* title,
                         std::string& error) {
    width_ = width;
    height_ = height;
    instance_ = GetModuleHandleW(nullptr);
    auto* instance = static_cast<HINSTANCE>(instance_);

    WNDCLASSW windowClass{};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    // Registration fails while the class name is still registered, so a further create() needs a
    // destroy() first.
    if (!RegisterClassW(&windowClass)) {
        error = lastError("RegisterClassW");
        return false;
    }
    registered_ = true;

    const DWORD windowStyle = styleOf(style);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    // Borderless covers the screen whatever size was chosen; the back buffer keeps that
    // size and is scaled to the window.
    if (style == WindowStyle::Borderless) rect = {0, 0, screenWidth, screenHeight};
    // Grows the client rectangle by the frame the style adds, so that a captioned window still has
    // width x height inside.
    AdjustWindowRectEx(&rect, windowStyle, FALSE, WS_EX_APPWINDOW);
    const int outerWidth = rect.right - rect.left;
    const int outerHeight = rect.bottom - rect.top;
    // On a 1920-wide screen an outer width of 1280 gives x = 320, and one of 2560 gives x = -320,
    // cutting both sides equally.
    const int x = (screenWidth - outerWidth) / 2;  // negative for a window larger than the screen
    const int y = (screenHeight - outerHeight) / 2;

    std::wstring text = widen(title);
    if (text.empty()) text = widen(kDefaultWindowTitle);
    HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, kClassName, text.c_str(), windowStyle, x, y, outerWidth, outerHeight,
                                nullptr, nullptr, instance, this);
    if (hwnd == nullptr) {
        error = lastError("CreateWindowExW");
        return false;
    }
    hwnd_ = hwnd;
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    if (style != WindowStyle::Windowed) {
        ShowCursor(FALSE);
        // ShowCursor counts its calls, so the flag lets destroy() balance this one hide exactly
        // once.
        cursorHidden_ = true;
    }
    return true;
}

void Win32Window::destroy() {
    // Default WM_CLOSE handling may already have destroyed the window while hwnd_ still holds its
    // handle, hence the IsWindow test. The window goes before the class, since a class with a
    // living window cannot be unregistered.
    if (hwnd_ != nullptr && IsWindow(static_cast<HWND>(hwnd_))) DestroyWindow(static_cast<HWND>(hwnd_));
    hwnd_ = nullptr;
    if (cursorHidden_) ShowCursor(TRUE);
    cursorHidden_ = false;
    if (registered_) UnregisterClassW(kClassName, static_cast<HINSTANCE>(instance_));
    registered_ = false;
    // Cleared last, so messages sent during DestroyWindow still reach this object.
    if (currentWindow == this) currentWindow = nullptr;
}

void Win32Window::queueKey(std::uint32_t virtualKey, bool shift) {
    Key key = Key::None;
    switch (virtualKey) {
    case VK_SPACE: key = Key::Space; break;
    case VK_LEFT: key = Key::Left; break;
    case VK_RIGHT: key = Key::Right; break;
    case VK_HOME: key = Key::Home; break;
    case 'L': key = Key::L; break;
    case 'S': key = Key::S; break;
    case VK_OEM_COMMA: key = Key::Comma; break;
    case VK_OEM_PERIOD: key = Key::Period; break;
    default: return;
    }
    keys_.push({key, shift});
}

void Win32Window::pumpMessage() {
    MSG message;
    while (PeekMessageW(&message, static_cast<HWND>(hwnd_), 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32Window::waitForMessage(std::uint32_t timeoutMs) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT);
    pumpMessage();
}

std::intptr_t Win32Window::handleMessage(void* window, std::uint32_t message, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
    auto* hwnd = static_cast<HWND>(window);
    switch (message) {
    case WM_CLOSE: quitRequested_ = true; break;  // default processing destroys the window
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) quitRequested_ = true;
        // GetKeyState sets the high bit while a key is down, which makes the short negative.
        // Escape also comes through here and is dropped by queueKey's default case.
        queueKey(static_cast<std::uint32_t>(wParam), GetKeyState(VK_SHIFT) < 0);
        break;
    case WM_PAINT: repaint_ = true; break;  // default processing validates the window; the next frame draws it
    case WM_SYSCOMMAND:
        // Neither the screen saver nor monitor power-saving while the presentation runs.
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace vexa::platform
