/*
 * Encodes an RGBA image with libpng's simplified API into an OutputFile's stream and commits it
 * only on success, so a failed encode leaves the destination as it was.
 */
#include "tools/common/png_file.h"

#include <png.h>

#include <cstring>

#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"

namespace vexa::tools {

void writePng(const std::string& path, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    OutputFile out(path);
    // The row stride of 0 means rows packed without gaps.
    if (!png_image_write_to_stdio(&image, out.open(), 0, rgba, 0, nullptr))
        throw failure("cannot write " + path + ": " + image.message);
    out.commit();
}

}  // namespace vexa::tools
