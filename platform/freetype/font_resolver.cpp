// Face lookup through fontconfig: the requested family if it is installed, else the first
// installed stand-in of font_fallbacks.h, else fontconfig's best "sans-serif".
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include "platform/freetype/font_fallbacks.h"
#include "platform/freetype/freetype_text_backend.h"

namespace vexa::platform {
namespace {

// A font can carry several family names, for instance in different languages, so each is compared,
// ignoring case, until the index runs out.
bool hasFamily(FcPattern* font, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
    return false;
}

// Fontconfig's best scalable match for `family`; with `exact` only a font that carries
// that family name counts (fontconfig otherwise substitutes freely).
bool matchFamily(const char* family, std::int32_t weight, bool italic, bool exact, ResolvedFace& face) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // A weight of 0 or less counts as regular, 400. Fontconfig has its own scale, on which that is
    // 80.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : 400));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configured substitutions and the defaults have to be applied before matching, as
    // FcFontMatch expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!font) return false;

    bool found = false;
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    if (scalable && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch &&
        (!exact || hasFamily(font, family))) {
        face.file = reinterpret_cast<const char*>(file);
        // The index selects a face within a collection file and stays 0 when the pattern has none.
        face.index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
        FcChar8* name = nullptr;
        // An exact match reports the name as the caller spelled it; a free match reports the
        // font's first family name, since that may differ from the request.
        face.family = exact ? family
                            : (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch
                                   ? reinterpret_cast<const char*>(name)
                                   : family);
        found = true;
    }
    FcPatternDestroy(font);
    return found;
}

}  // namespace

// With "Segoe UI" not installed, this tries Open Sans, Noto Sans and DejaVu Sans, then accepts any
// scalable font offered for sans-serif. False means that fontconfig did not start or found nothing
// at all.
bool resolveFace(const char* faceName, std::int32_t weight, bool italic, ResolvedFace& face) {
    if (!FcInit()) return false;
    const char* requested = faceName && faceName[0] ? faceName : nullptr;
    // The flag is set before each stage because matchFamily leaves it alone.
    face.standIn = false;
    if (requested && matchFamily(requested, weight, italic, true, face)) return true;
    face.standIn = true;
    // A null or empty face name arrives here as null and gets the generic list.
    for (const char* const* standIn = fontFallbacks(requested); *standIn; ++standIn)
        if (matchFamily(*standIn, weight, italic, true, face)) return true;
    return matchFamily("sans-serif", weight, italic, false, face);
}

}  // namespace vexa::platform
