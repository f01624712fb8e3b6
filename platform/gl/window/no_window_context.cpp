// Stands in for the SDL2 window context in builds without SDL2: headless only.
#include "platform/gl/gl_context.h"

namespace vexa::platform::gl {

std::unique_ptr<GlContext> createSdlWindowContext(std::uint32_t, std::uint32_t, std::uint32_t, const char*,
                                                  std::string& error) {
    error = "this build has no window support (SDL2 was not found)";
    return nullptr;
}

}  // namespace vexa::platform::gl
