// The text backend this platform library provides to the scene's text objects.
#include "platform/freetype/freetype_text_backend.h"

namespace vexa::platform {

TextBackend& platformTextBackend() {
    static platform::FreeTypeTextBackend backend;
    return backend;
}

}  // namespace vexa::platform
