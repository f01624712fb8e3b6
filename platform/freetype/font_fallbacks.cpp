/*
 * Looks up a face name, ignoring case, in a small fixed table and returns its list of substitutes,
 * or a generic list for a null or unknown face.
 */
#include "platform/freetype/font_fallbacks.h"

#include <strings.h>

namespace vexa::platform {
namespace {

struct FallbackEntry {
    const char* face;
    // Callers stop at the null entry, so a list holds at most kMaxFallbacks - 1 = 3 names.
    const char* standIns[kMaxFallbacks];
};

const FallbackEntry kFallbacks[] = {
    {"Arial", {"Liberation Sans", "Arimo", "DejaVu Sans", nullptr}},
    {"Segoe UI Light", {"Open Sans Light", "Noto Sans Light", "DejaVu Sans Light", nullptr}},
    {"Segoe UI", {"Open Sans", "Noto Sans", "DejaVu Sans", nullptr}},
};

const char* const kGenericFallbacks[kMaxFallbacks] = {"Liberation Sans", "DejaVu Sans", nullptr, nullptr};

}  // namespace

const char* const* fontFallbacks(const char* face) {
    if (face)
        for (const FallbackEntry& entry : kFallbacks)
            if (strcasecmp(entry.face, face) == 0) return entry.standIns;
    return kGenericFallbacks;
}

}  // namespace vexa::platform
