/*
 * Hands out the installed text backend, or the platform's own while none is installed.
 */
#include "scene/text/text_backend.h"

namespace vexa {
namespace {
TextBackend* installedBackend = nullptr;
}

TextBackend& textBackend() { return installedBackend ? *installedBackend : platformTextBackend(); }

void setTextBackend(TextBackend* backend) { installedBackend = backend; }

}  // namespace vexa
