/*
 * Keeps a copy of the text last shown and a CPU image of it, and draws that image as a textured
 * quad over a corner of the back buffer. draw compares the incoming lines with the copy and calls
 * rasterise only when one differs; rasterise repaints the whole pixel buffer and uploads it. The
 * texture is sized at construction for the largest text allowed, so shorter text only leaves more
 * of it transparent. The corner decides both where text sits inside the texture and where the
 * viewport sits on the screen.
 */
#include "app/stats_overlay.h"

#include <cstring>

#include "content/startup_build.h"
#include "gpu/graphics_device.h"

namespace vexa {

namespace {

constexpr int glyphWidth = 5, glyphHeight = 7;
// A cell adds one empty column and three empty rows to the glyph, which separates neighbouring
// characters and lines.
constexpr int cellWidth = glyphWidth + 1, cellHeight = glyphHeight + 3;
constexpr int margin = 3;  // font pixels of background around the text

// Each row string needs at least glyphWidth characters, because rasterise indexes it by column
// without looking at its length.
struct Glyph {
    char c;
    const char* rows[glyphHeight];
};

// '#' is ink.
constexpr Glyph font[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {'%', {"##   ", "##  #", "   # ", "  #  ", " #   ", "#  ##", "   ##"}},
    {'=', {"     ", "     ", "#####", "     ", "#####", "     ", "     "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
    {'"', {" # # ", " # # ", "     ", "     ", "     ", "     ", "     "}},
    {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
    {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
    {'[', {" ### ", " #   ", " #   ", " #   ", " #   ", " #   ", " ### "}},
    {']', {" ### ", "   # ", "   # ", "   # ", "   # ", "   # ", " ### "}},
    {';', {"     ", " ##  ", " ##  ", "     ", " ##  ", "  #  ", " #   "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'*', {"     ", "# # #", " ### ", "#####", " ### ", "# # #", "     "}},
    {'#', {" # # ", "#####", " # # ", " # # ", " # # ", "#####", " # # "}},
    {'\\', {"#    ", "#    ", " #   ", "  #  ", "   # ", "    #", "    #"}},
};

// Lower case is folded to capitals, the only letters in the font. On a null result the caller
// leaves the cell blank but still advances, so the columns stay aligned.
const Glyph* glyphFor(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : font)
        if (g.c == c) return &g;
    return nullptr;  // a space, or a character the font lacks
}

}  // namespace

// The line count is clamped to maxLines because text_ has just that many rows. The sizes are
// computed from the clamped scale_ and lines_, which works because those members are declared
// before width_ and height_. With scale 2 and 3 lines the texture is (80 * 6 + 6) * 2 = 972 by (3
// * 10 + 6) * 2 = 72 pixels.
StatsOverlay::StatsOverlay(StartupBuild& objects, int scale, int lines, Corner corner)
    : objects_(objects),
      scale_(scale < 1 ? 1 : scale),
      lines_(lines < 1          ? 1
             : lines > maxLines ? maxLines
                                : lines),
      corner_(corner),
      width_(static_cast<std::uint32_t>((maxColumns * cellWidth + 2 * margin) * scale_)),
      height_(static_cast<std::uint32_t>((lines_ * cellHeight + 2 * margin) * scale_)),
      texture_(objects.device()) {
    // Four bytes per pixel, matching the RGBA8 format of the texture.
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    texture_.create(width_, height_, FormatRgba8Unorm, TextureDynamic, nullptr);
}

// Paints in two passes, background first and ink over it. The first pass writes every pixel, which
// also wipes the previous text.
void StatsOverlay::rasterise() {
    // The background covers the lines given, as wide as the longest.
    int lines = 0, columns = 0;
    for (int l = 0; l < lines_; ++l) {
        const int n = static_cast<int>(std::strlen(text_[l]));
        // Counts up to the last line with text, so an empty line between two others keeps its
        // place while trailing empty ones get no background.
        if (n > 0) lines = l + 1;
        if (n > columns) columns = n;
    }
    const int usedWidth = (columns * cellWidth + 2 * margin) * scale_;
    const int usedHeight = (lines * cellHeight + 2 * margin) * scale_;
    for (std::uint32_t y = 0; y < height_; ++y) {
        for (std::uint32_t x = 0; x < width_; ++x) {
            std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
            // At the bottom the background hangs from the texture's lower edge.
            const int row = corner_ == Corner::TopLeft ? static_cast<int>(y) : static_cast<int>(height_ - 1 - y);
            // Without the test on lines, the margins alone would leave a small dark box when there
            // is no text.
            const bool inside = lines > 0 && static_cast<int>(x) < usedWidth && row < usedHeight;
            p[0] = p[1] = p[2] = 0;
            // 170 of 255 is about two thirds opaque; the rest of the texture gets alpha 0.
            p[3] = inside ? 170 : 0;
        }
    }
    for (int l = 0; l < lines; ++l) {
        for (int c = 0; text_[l][c] != 0; ++c) {
            const Glyph* g = glyphFor(text_[l][c]);
            if (g == nullptr) continue;
            for (int gy = 0; gy < glyphHeight; ++gy) {
                for (int gx = 0; gx < glyphWidth; ++gx) {
                    if (g->rows[gy][gx] != '#') continue;
                    const int x0 = (margin + c * cellWidth + gx) * scale_;
                    // At the bottom the text is pushed down to end at the lower margin: with room
                    // for 8 lines and 2 in use, the first goes into slot 6.
                    const int firstLine = corner_ == Corner::TopLeft ? 0 : lines_ - lines;
                    const int y0 = (margin + (firstLine + l) * cellHeight + gy) * scale_;
                    // One font pixel becomes a block of scale_ by scale_ texture pixels.
                    for (int sy = 0; sy < scale_; ++sy) {
                        for (int sx = 0; sx < scale_; ++sx) {
                            std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y0 + sy) * width_ + x0 + sx) * 4];
                            p[0] = p[1] = p[2] = p[3] = 255;
                        }
                    }
                }
            }
        }
    }
    texture_.upload(pixels_.data());
}

// Remembers the text first, then draws. Lines past the number given to the constructor are
// ignored.
void StatsOverlay::draw(const char* const* lines, int count) {
    bool changed = false;
    for (int l = 0; l < lines_; ++l) {
        // The buffer is zeroed and one byte longer than the copy limit, because strncpy adds no
        // terminator when it cuts a long line.
        char line[maxColumns + 1] = {};
        // A missing or null line counts as empty, so text from an earlier call disappears when
        // fewer lines are passed.
        if (l < count && lines[l] != nullptr) std::strncpy(line, lines[l], maxColumns);
        if (std::strcmp(line, text_[l]) != 0) {
            std::memcpy(text_[l], line, sizeof line);
            changed = true;
        }
    }
    if (changed) rasterise();

    StartupBuild& o = objects_;
    GraphicsDevice& device = o.device();
    if (device.gpu() == nullptr || !texture_.texture()) return;
    device.bindBackBuffer();
    // The program's quad fills the viewport: the texture lands 1:1 in the corner.
    platform::Viewport viewport;
    // On a back buffer smaller than the texture the viewport shrinks to fit, which squeezes the
    // text instead of cutting it: a 972 pixel texture on a 640 pixel buffer is drawn 640 wide.
    viewport.width = static_cast<float>(width_ < device.width() ? width_ : device.width());
    viewport.height = static_cast<float>(height_ < device.height() ? height_ : device.height());
    // Moves the viewport down until its lower edge meets that of the back buffer, where the text
    // was laid out to end.
    if (corner_ == Corner::BottomLeft) viewport.y = static_cast<float>(device.height()) - viewport.height;
    device.gpu()->setViewport(viewport);
    o.alphaBlend->apply();
    const float whole[2] = {1.0f, 1.0f};
    // The effect belongs to the shared StartupBuild, so its texture and parameters are set on each
    // draw instead of relying on what another user left in them.
    Effect& overlay = o.effect(shaders::Program::Overlay);
    overlay.setTexture("texInput", &texture_);
    overlay.setFloat("fBlend", 1.0f);
    overlay.setFloat2("v2Sizes", whole);
    overlay.apply();
    o.overlayQuad->bind();
    o.overlayQuad->draw();
    // Puts opaque blending back so that later drawing does not inherit the overlay's blend state.
    o.opaqueBlend->apply();
    device.bindBackBuffer();
}

}  // namespace vexa
