// Built instead of the FreeType backend when FreeType, fontconfig or GLU is missing: every
// text stays empty, and the first use says why.
#include <cerrno>
#include <cstdio>

#include "platform/text/text_backend.h"

namespace vexa::platform {
namespace {

class MissingTextBackend : public TextBackend {
public:
    bool measureText(const FontDescription&, const char16_t*, TextExtent&) override { return warn(); }
    bool outlineText(const FontDescription&, const char16_t*, float, TextOutline&) override { return warn(); }

private:
    bool warn() {
        if (!warned_)
            std::fprintf(stderr, "%s: built without FreeType/fontconfig/GLU; text stays empty\n",
                         program_invocation_short_name);  // the program's own name
        warned_ = true;
        return false;
    }
    bool warned_ = false;
};

}  // namespace

TextBackend& platformTextBackend() {
    static MissingTextBackend backend;
    return backend;
}

}  // namespace vexa::platform
