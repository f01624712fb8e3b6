#pragma once
// Appended to the errors that mean the machine lacks an OpenGL 4.5 driver: what to install.
namespace vexa::platform::gl {

inline constexpr const char* kGlDriverHint =
    "; an OpenGL 4.5 driver is needed, e.g. Mesa's (Debian packages libgl1-mesa-dri, libegl-mesa0 and libglx-mesa0)";

}  // namespace vexa::platform::gl
