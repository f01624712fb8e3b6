#pragma once
// A few lines of text laid over a corner of the back buffer, for the frame statistics and
// the messages of files being watched: a built-in 5x7 font (capitals, digits and a little punctuation) rasterised on
// the CPU into one dynamic texture, drawn with the title cards' overlay program into a
// viewport of the texture's size. The texture is made once; it is written again only when
// the text changed.
#include <cstdint>
#include <vector>

#include "gpu/texture.h"

namespace vexa {

class StartupBuild;

class StatsOverlay {
public:
    static constexpr int maxLines = 8;
    static constexpr int maxColumns = 80;
    enum class Corner { TopLeft, BottomLeft };

    // `scale` magnifies the font (whole pixels); `lines` (at most maxLines) are drawn at most.
    StatsOverlay(StartupBuild& objects, int scale, int lines = 3, Corner corner = Corner::TopLeft);

    // Draws `count` lines (longer ones are cut). Call after the frame is composed.
    void draw(const char* const* lines, int count);

private:
    void rasterise();

    StartupBuild& objects_;
    int scale_;
    int lines_;
    Corner corner_;
    std::uint32_t width_, height_;
    Texture texture_;
    std::vector<std::uint8_t> pixels_;
    char text_[maxLines][maxColumns + 1] = {};
};

}  // namespace vexa
