/*
 * Builds the path of a numbered frame, zero-padded to six digits so that names sort in frame
 * order.
 */
#include "tools/vexa-capture/png_frames.h"

#include <cstdio>

namespace vexa::capture {

std::string framePngPath(const std::string& folder, std::int64_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(k));
    return folder + "/" + name;
}

}  // namespace vexa::capture
