// The text backend this platform library provides to the scene's text objects.
#include "platform/gdi/gdi_text_backend.h"

namespace vexa::platform {

TextBackend& platformTextBackend() {
    static platform::GdiTextBackend backend;
    return backend;
}

}  // namespace vexa::platform
