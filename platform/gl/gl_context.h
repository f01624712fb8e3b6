#pragma once
// Where a GL 4.5 core context comes from: EGL without any display (headless) or an SDL2
// window. The device draws into offscreen targets either way; only presenting differs.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/key_queue.h"

namespace vexa::platform::gl {

class GlContext {
public:
    virtual ~GlContext() = default;
    virtual bool hasWindow() const = 0;
    virtual void swapBuffers(std::uint32_t syncInterval) = 0;
    virtual void pumpMessage() = 0;
    virtual void waitForMessage(std::uint32_t timeoutMs) = 0;
    virtual bool takeRepaintRequest() { return false; }
    virtual bool quitRequested() const = 0;
    virtual KeyPress nextKeyPress() { return {}; }
    virtual std::uint32_t refreshRate() const { return 0; }
    virtual void drawableSize(std::uint32_t& width, std::uint32_t& height) const = 0;
};

// Both return null with a one-line `error` when the context cannot be made current.
std::unique_ptr<GlContext> createEglSurfacelessContext(std::string& error);
std::unique_ptr<GlContext> createSdlWindowContext(std::uint32_t width, std::uint32_t height, std::uint32_t style,
                                                  const char* title, std::string& error);

}  // namespace vexa::platform::gl
