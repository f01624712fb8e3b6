#pragma once
// The three title cards: one line of text in a light face with its mirrored reflection,
// composed into a 1920 x 1080 image that the driver turns into an overlay texture.
#include <cstdint>
#include <memory>

namespace vexa {

class Image;

constexpr int titleCardCount = 3;
constexpr std::uint32_t titleCardWidth = 1920;
constexpr std::uint32_t titleCardHeight = 1080;

struct TitleCardLayout {
    const char* text;
    float textX, textY;  // centre of the text, fractions from the bottom-left corner
    float mirrorY;       // centre of the mirrored copy, from the bottom
};
const TitleCardLayout& titleCardLayout(int number);  // 1..3

// Owns a card; Image is complete only where the text library is built.
struct ImageDeleter {
    void operator()(Image* image) const;
};
using TitleCardImage = std::unique_ptr<Image, ImageDeleter>;

// True when this build can rasterise text.
bool titleCardsAvailable();

// The composed card `number` (1..3); null for another number or when text is not built.
TitleCardImage buildTitleCard(int number);

}  // namespace vexa
