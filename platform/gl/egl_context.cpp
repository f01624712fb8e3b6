/*
 * Creates an OpenGL 4.5 core context through EGL, with no window and no surface, and wraps it in a
 * GlContext. createEglSurfacelessContext goes in steps: libraries, display, API, context, make
 * current. A failed step undoes the EGL objects made before it, sets the error and returns null.
 * On success the wrapper owns the display and the context and tears both down in its destructor.
 * Its window methods are stubs: no messages, no quit request, a zero drawable size.
 */
#include "platform/gl/gl_context.h"

#include <chrono>
#include <thread>

#include <epoxy/egl.h>

#include <dlfcn.h>

#include "platform/gl/driver_hint.h"
#include "platform/libraries/keep_loaded.h"

namespace vexa::platform::gl {
namespace {

class EglSurfacelessContext final : public GlContext {
public:
    EglSurfacelessContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    // The context is released before it is destroyed, since EGL puts off destroying a context that
    // is still current. The display goes last because the context belongs to it.
    ~EglSurfacelessContext() override {
        keepLoadedLibrariesForLeakReports();  // eglTerminate unloads the driver
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        eglTerminate(display_);
    }
    bool hasWindow() const override { return false; }
    void swapBuffers(std::uint32_t) override {}
    void pumpMessage() override {}
    void waitForMessage(std::uint32_t timeoutMs) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));  // no window sends any
    }
    bool quitRequested() const override { return false; }
    // GlDevice::present returns before asking for this size when hasWindow() is false, so the
    // zeros never reach its blit.
    void drawableSize(std::uint32_t& width, std::uint32_t& height) const override { width = height = 0; }

private:
    EGLDisplay display_;
    EGLContext context_;
};

// libepoxy aborts the process when it cannot load a library it needs; find out first.
bool librariesPresent(std::string& error) {
    // The handles are not closed, so the libraries stay loaded for libepoxy to find.
    if (dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL) == nullptr) {
        error = std::string("libEGL.so.1 is not installed") + kGlDriverHint;
        return false;
    }
    if (dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_GLOBAL) == nullptr &&
        dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL) == nullptr) {
        error = std::string("neither libOpenGL.so.0 nor libGL.so.1 is installed") + kGlDriverHint;
        return false;
    }
    return true;
}

// Mesa's surfaceless platform, else the first EGL device (drivers without Mesa's).
EGLDisplay headlessDisplay(PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay) {
    // A display returned from here is already initialised, so the caller owes it an eglTerminate
    // on each later failure.
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) return display;
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    EGLDeviceEXT device = nullptr;
    EGLint count = 0;
    // There is room for one device, so the first one listed is taken.
    if (queryDevices == nullptr || !queryDevices(1, &device, &count) || count < 1) return EGL_NO_DISPLAY;
    display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) return display;
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<GlContext> createEglSurfacelessContext(std::string& error) {
    if (!librariesPresent(error)) return nullptr;
    // The EXT entry point: the core eglGetPlatformDisplay of libepoxy needs a display to
    // exist before it can be resolved.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return nullptr;
    }
    EGLDisplay display = headlessDisplay(getPlatformDisplay);
    if (display == EGL_NO_DISPLAY) {
        error = std::string("no headless EGL display (surfaceless or device platform)") + kGlDriverHint;
        return nullptr;
    }
    // EGL's current API starts as OpenGL ES, so without this eglCreateContext would not make a
    // desktop OpenGL context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        error = "EGL cannot bind the OpenGL API";
        return nullptr;
    }
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // With no surface to match, no config is needed.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        error = std::string("EGL cannot create an OpenGL 4.5 core context") + kGlDriverHint;
        return nullptr;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        eglTerminate(display);
        error = "EGL cannot make the context current";
        return nullptr;
    }
    return std::make_unique<EglSurfacelessContext>(display, context);
}

}  // namespace vexa::platform::gl
