#pragma once
// The presentation window: class "vexa", centred on the primary screen in one of three
// styles, Escape and closing turned into a quit request that the main loop polls, the
// pending window messages handled whenever the frame code pumps. One window per process.
#include <cstdint>
#include <string>

#include "platform/graphics/gpu_device_factory.h"

namespace vexa::platform {

// The title the presentation window carries unless the caller names another.
inline constexpr const char* kDefaultWindowTitle = "quorvel design - now on directx 11!";

class Win32Window {
public:
    Win32Window() = default;
    ~Win32Window() { destroy(); }
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Registers the class and creates, shows and focuses the window. `Windowed` gets a
    // caption and a client area of exactly width x height; `Fullscreen` is a popup of that
    // size; `Borderless` covers the whole primary screen. The cursor is hidden unless
    // windowed. `title` is UTF-8 (empty: kDefaultWindowTitle). False, with `error` set,
    // when the class or the window cannot be made.
    bool create(std::uint32_t width, std::uint32_t height, WindowStyle style, const char* title, std::string& error);
    // Destroys the window if it still exists and unregisters the class; safe at any time.
    void destroy();

    // Retrieves, translates and dispatches every pending message of the window.
    void pumpMessage();
    // Waits until a message arrives or `timeoutMs` pass, then pumps.
    void waitForMessage(std::uint32_t timeoutMs);
    // True once after the window was asked to paint (uncovered): the picture is drawn again.
    bool takeRepaintRequest() {
        const bool asked = repaint_;
        repaint_ = false;
        return asked;
    }
    bool quitRequested() const { return quitRequested_; }
    KeyPress nextKeyPress() { return keys_.pop(); }
    void* handle() const { return hwnd_; }  // HWND
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    // The window procedure's view of a message; public for the procedure only.
    std::intptr_t handleMessage(void* hwnd, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

private:
    void queueKey(std::uint32_t virtualKey, bool shift);

    void* hwnd_ = nullptr;
    void* instance_ = nullptr;
    bool registered_ = false;
    bool cursorHidden_ = false;
    bool quitRequested_ = false;
    bool repaint_ = false;
    KeyQueue keys_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

}  // namespace vexa::platform
