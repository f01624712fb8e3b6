#include "tools/vexa-capture/png_frames.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"

namespace vexa::capture {

std::string framePngPath(const std::string& folder, std::int64_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(k));
    return folder + "/" + name;
}

void writeFramePng(const std::string& path, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    tools::OutputFile out(path);
    if (!png_image_write_to_file(&image, out.temporaryPath().c_str(), 0, rgba, 0, nullptr))
        throw tools::failure("cannot write " + path + ": " + image.message);
    out.commit();
}

}  // namespace vexa::capture
