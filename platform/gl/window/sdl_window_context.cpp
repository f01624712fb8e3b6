/*
 * Opens a desktop window with an OpenGL 4.5 core context through SDL2 and turns SDL's events into
 * the flags and key queue that the GlContext interface hands out. The factory at the end checks
 * the environment, starts SDL video, then creates the window and the context, undoing the finished
 * steps when a later one fails. On success SdlWindowContext takes over all three. New quit,
 * repaint and key input shows up only after pumpMessage or waitForMessage has run.
 */
#include "platform/gl/gl_context.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/gl/driver_hint.h"
#include "platform/libraries/keep_loaded.h"

namespace vexa::platform::gl {
namespace {

// SDL falls back to drivers that show nothing when no display server answers; a window
// nobody can see is no window. Asking for one of them by name (SDL_VIDEODRIVER) still works.
bool invisibleDriver(const char* driver) {
    // A null name means SDL has no current video driver, which counts as invisible too.
    if (driver == nullptr) return true;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "evdev") != 0)
        return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // A substring match, since the variable may list several drivers: with "x11,dummy" set and
    // dummy running, the driver was asked for and passes; with the variable unset it is rejected.
    return asked == nullptr || std::strstr(asked, driver) == nullptr;
}

class SdlWindowContext final : public GlContext {
public:
    SdlWindowContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~SdlWindowContext() override {
        keepLoadedLibrariesForLeakReports();  // SDL unloads the GL driver and its desktop modules
        // The context goes before the window it draws to, and both before the video subsystem. SDL
        // counts subsystem users, so this quit balances the one SDL_InitSubSystem of the factory.
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();  // nobody else (audio) uses SDL
    }
    bool hasWindow() const override { return true; }
    void swapBuffers(std::uint32_t syncInterval) override {
        // The driver is called only when the interval changes. Each nonzero interval becomes 1, so
        // a request for 2 still waits for one refresh.
        if (syncInterval != syncInterval_) {
            SDL_GL_SetSwapInterval(syncInterval != 0 ? 1 : 0);  // may fail (GLX); not examined
            syncInterval_ = syncInterval;
        }
        SDL_GL_SwapWindow(window_);
    }
    void pumpMessage() override {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) handle(event);
    }
    void waitForMessage(std::uint32_t timeoutMs) override {
        SDL_Event event;
        // Blocks for the first event only; pumpMessage then drains whatever arrived with it. On a
        // timeout SDL returns 0 and there is no event to handle.
        if (SDL_WaitEventTimeout(&event, static_cast<int>(timeoutMs)) != 0) handle(event);
        pumpMessage();
    }
    bool takeRepaintRequest() override {
        // Reading clears the flag, so several expose or resize events between two calls cost one
        // redraw.
        const bool asked = repaint_;
        repaint_ = false;
        return asked;
    }
    bool quitRequested() const override { return quit_; }
    KeyPress nextKeyPress() override { return keys_.pop(); }
    std::uint32_t refreshRate() const override {
        SDL_DisplayMode mode{};
        // A failed query and SDL's "unspecified" rate of 0 both come back as 0, meaning unknown.
        if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return 0;
        return static_cast<std::uint32_t>(mode.refresh_rate);
    }
    void drawableSize(std::uint32_t& width, std::uint32_t& height) const override {
        int w = 0, h = 0;
        // Gives the real size in pixels, which can differ from the size asked for: a style 2
        // window covers the desktop whatever width and height were passed.
        SDL_GL_GetDrawableSize(window_, &w, &h);
        width = static_cast<std::uint32_t>(w);
        height = static_cast<std::uint32_t>(h);
    }

private:
    void handle(const SDL_Event& event) {
        if (event.type == SDL_QUIT) quit_ = true;
        if (event.type == SDL_WINDOWEVENT) {
            const Uint8 what = event.window.event;
            if (what == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED) repaint_ = true;
        }
        if (event.type == SDL_KEYDOWN) {
            // Escape has no entry in keyFor, so it sets the quit flag without entering the queue.
            if (event.key.keysym.sym == SDLK_ESCAPE) quit_ = true;
            const Key key = keyFor(event.key.keysym.sym);
            // Auto-repeat also arrives as SDL_KEYDOWN, so a held arrow key keeps adding presses.
            // KMOD_SHIFT covers the left and the right shift key.
            if (key != Key::None) keys_.push({key, (event.key.keysym.mod & KMOD_SHIFT) != 0});
        }
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    static Key keyFor(SDL_Keycode code) {
        // Keycodes follow the user's keyboard layout, not the physical key position.
        switch (code) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_HOME: return Key::Home;
        case SDLK_l: return Key::L;
        case SDLK_s: return Key::S;
        case SDLK_COMMA: return Key::Comma;
        case SDLK_PERIOD: return Key::Period;
        default: return Key::None;
        }
    }

    // Differs from the usual intervals, so the first swapBuffers sets the swap interval even when
    // it asks for 0.
    std::uint32_t syncInterval_ = 0xFFFFFFFFu;
    bool quit_ = false;
    bool repaint_ = false;
    KeyQueue keys_;
};

}  // namespace

std::unique_ptr<GlContext> createSdlWindowContext(std::uint32_t width, std::uint32_t height, std::uint32_t style,
                                                  const char* title, std::string& error) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    const bool x11 = display != nullptr && *display != 0, haveWayland = wayland != nullptr && *wayland != 0;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string named = (x11 ? std::string("DISPLAY=") + display : std::string()) +
                              (x11 && haveWayland ? ", " : "") +
                              (haveWayland ? std::string("WAYLAND_DISPLAY=") + wayland : std::string());
    const std::string noDisplayAnswers = "no display answers (" + named + "); vexa-capture renders without one";
    // Without a display named, SDL would still try Wayland's default socket (libwayland then
    // prints its own XDG_RUNTIME_DIR complaint first); with X alone it tries X alone.
    if (asked == nullptr || *asked == 0) {
        // Setting SDL_VIDEODRIVER skips this check, so a driver that needs no display server can
        // still be chosen.
        if (!x11 && !haveWayland) {
            error = "no display (DISPLAY and WAYLAND_DISPLAY are not set); vexa-capture renders without one";
            return nullptr;
        }
        if (!haveWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // With X alone the message names the display that failed; otherwise SDL's own reason is
        // more telling. The failed start leaves nothing to quit.
        error = x11 && !haveWayland ? noDisplayAnswers : std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    if (invisibleDriver(SDL_GetCurrentVideoDriver())) {
        error = noDisplayAnswers;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    int w = static_cast<int>(width), h = static_cast<int>(height);
    // Style 1 switches the display to a w x h mode, while style 2 keeps the desktop's mode.
    if (style == 1) flags |= SDL_WINDOW_FULLSCREEN;
    if (style == 2) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;  // covers the screen; the back buffer keeps its size
    SDL_Window* window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          w, h, flags);
    if (window == nullptr) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr || SDL_GL_MakeCurrent(window, context) != 0) {
        // SDL_GetError is read before the cleanup, whose own SDL calls could replace the message.
        error = std::string("cannot create an OpenGL 4.5 core context: ") + SDL_GetError() + kGlDriverHint;
        if (context != nullptr) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (style != 0) SDL_ShowCursor(SDL_DISABLE);
    // Events nobody reads are not queued: waking for them would only cost time.
    for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_KEYUP,
                        SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_FINGERMOTION})
        SDL_EventState(type, SDL_IGNORE);
    // From here the object's destructor does the cleanup; the context is already current on this
    // thread.
    return std::make_unique<SdlWindowContext>(window, context);
}

}  // namespace vexa::platform::gl
