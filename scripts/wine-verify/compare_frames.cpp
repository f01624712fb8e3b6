// Compares a frame of vexa.exe (binary PPM) with the same frame of vexa-capture (PNG).
//   compare_frames WINDOWS.ppm LINUX.png [--colour R,G,B]
// Prints how many pixels differ by more than 3 % of full scale in any channel, and fails
// (exit 1) when that is more than 0.5 % of the pixels. With --colour every pixel of both
// frames must be exactly that colour (a full-screen fade). Exit 2 for unreadable input.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Rows follow each other without padding, three bytes per pixel, so one index addresses the same
// channel in two images of equal size.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

bool readPpm(const char* path, Image& image) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    unsigned width = 0, height = 0, maximum = 0;
    // The single fgetc consumes the one whitespace byte that ends the header; without it every
    // sample would be read one byte late. A maximum of 255 means one byte per sample, and the side
    // limit keeps the buffer at 805306368 bytes or less.
    bool ok = std::fscanf(file, "P6 %u %u %u", &width, &height, &maximum) == 3 && maximum == 255 &&
              std::fgetc(file) != EOF && width > 0 && height > 0 && width <= 16384 && height <= 16384;
    if (ok) {
        image.width = width;
        image.height = height;
        image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
        // A file with too few samples fails here, while bytes after the last sample are ignored.
        ok = std::fread(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    }
    std::fclose(file);
    return ok;
}

bool readPng(const char* path, Image& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) return false;
    // The format must be chosen between the two read calls: PNG_IMAGE_SIZE depends on it, and the
    // finishing call converts the file's pixels to it. The row stride of 0 below asks for tightly
    // packed rows, matching the PPM layout.
    png.format = PNG_FORMAT_RGB;
    image.width = png.width;
    image.height = png.height;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    const bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

// Text after the third number is ignored. A component outside 0 to 255 is accepted but equals no
// byte, so every pixel then counts as off colour.
bool parseColour(const char* text, int colour[3]) {
    return std::sscanf(text, "%d,%d,%d", &colour[0], &colour[1], &colour[2]) == 3;
}

std::size_t pixelsNotOf(const Image& image, const int colour[3]) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < image.rgb.size(); i += 3)
        count += image.rgb[i] != colour[0] || image.rgb[i + 1] != colour[1] || image.rgb[i + 2] != colour[2];
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    int colour[3] = {-1, -1, -1};
    // The argument count is tested first, so argv[3] and argv[4] are read only when they exist; a
    // malformed option leaves this false and ends in the usage message.
    const bool fade = argc == 5 && std::strcmp(argv[3], "--colour") == 0 && parseColour(argv[4], colour);
    if (argc != 3 && !fade) {
        std::fprintf(stderr, "usage: compare_frames WINDOWS.ppm LINUX.png [--colour R,G,B]\n");
        return 2;
    }
    Image windows, linux;
    if (!readPpm(argv[1], windows)) {
        std::fprintf(stderr, "compare_frames: cannot read the PPM %s\n", argv[1]);
        return 2;
    }
    if (!readPng(argv[2], linux)) {
        std::fprintf(stderr, "compare_frames: cannot read the PNG %s\n", argv[2]);
        return 2;
    }
    // Differing sizes count as a failed comparison (1), not as unreadable input (2). Past this
    // check one index is valid for both buffers.
    if (windows.width != linux.width || windows.height != linux.height) {
        std::printf("size %ux%u against %ux%u\n", windows.width, windows.height, linux.width, linux.height);
        return 1;
    }
    // More than 3 % of 255 is 8 levels or more.
    constexpr int kLevels = 8;
    std::size_t differing = 0;
    int largest = 0;
    for (std::size_t i = 0; i < windows.rgb.size(); i += 3) {
        int worst = 0;
        // The bytes are promoted to int, so the difference can go negative before abs. A pixel is
        // judged by its worst channel, not by the sum: differences of 7, 7 and 7 pass, 0, 0 and 8
        // count.
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(windows.rgb[i + c] - linux.rgb[i + c]));
        largest = std::max(largest, worst);
        differing += worst >= kLevels;
    }
    const std::size_t pixels = windows.rgb.size() / 3;
    const double percent = 100.0 * static_cast<double>(differing) / static_cast<double>(pixels);
    // Decided in integers, so the rounding of the printed percentage has no influence: of 2073600
    // pixels 10368 may differ, and 10369 fail.
    bool ok = differing * 200 <= pixels;  // at most 0.5 %
    std::printf("%zu of %zu pixels differ by more than 3 %% (%.3f %%), largest difference %d levels", differing, pixels,
                percent, largest);
    if (fade) {
        // Two frames can agree with each other and still both show the wrong colour, so each is
        // checked against the expected one. A pixel wrong in both is counted twice.
        const std::size_t off = pixelsNotOf(windows, colour) + pixelsNotOf(linux, colour);
        std::printf("; %zu pixels not (%d, %d, %d)", off, colour[0], colour[1], colour[2]);
        ok = ok && off == 0;
    }
    std::printf("%s\n", ok ? "" : "  FAIL");
    return ok ? 0 : 1;
}
