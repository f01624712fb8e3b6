/*
 * Hands an RGBA image to libpng's simplified API, which writes the temporary file by name, and
 * then has OutputFile rename it into place.
 */
#include "tools/vexa-inspect/png_writer.h"

#include <png.h>

#include <cstring>

#include "tools/vexa-inspect/output_file.h"

namespace vexa::inspect {

bool writePng(const std::string& path, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
              std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    OutputFile out(path);
    // A row stride of 0 tells libpng the rows are tightly packed. On failure the early return
    // leaves the cleanup to OutputFile's destructor.
    if (!png_image_write_to_file(&image, out.temporaryPath().c_str(), 0, rgba, 0, nullptr)) {
        error = "cannot write " + path + ": " + image.message;
        return false;
    }
    return out.commitWritten(error);
}

}  // namespace vexa::inspect
