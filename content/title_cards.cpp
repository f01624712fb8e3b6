/*
 * Builds a title card from three images held in one object: the rendered text, a mirrored
 * placement of that text, and a blend of the two. They run in dependency order, because the mirror
 * composes from the rendered text and the final compose reads both. Builds without the text
 * library keep the same functions, which then report no support and return null, so callers need
 * no conditional code.
 */
#include "content/title_cards.h"

#if VEXA_HAVE_SCENE_TEXT
#include "scene/text/blend_image.h"
#include "scene/text/placed_image.h"
#include "scene/text/text_image.h"
#endif

namespace vexa {

namespace {

const TitleCardLayout layouts[titleCardCount] = {
    {"Q U O R V E L   D E S I G N", 0.79152f, 0.86779f, 1.223f},
    {"S A R D O V A N T I K O", 0.79152f, 0.26038f, 0.023f},
    {"O V K 2 0 2 1", 0.15677f, 0.50122f, 0.50991f},
};

}  // namespace

// The number must already be 1..3, since it is not checked here as it is in buildTitleCard(); 3
// reads layouts[2].
const TitleCardLayout& titleCardLayout(int number) { return layouts[number - 1]; }

#if VEXA_HAVE_SCENE_TEXT

bool titleCardsAvailable() { return true; }
void ImageDeleter::operator()(Image* image) const { delete image; }

namespace {

// The blend refers to its base and overlay without owning them; the card keeps them alive.
class TitleCard : public BlendImage {
public:
    TitleCard()
        : BlendImage(titleCardWidth, titleCardHeight),
          text_(titleCardWidth, titleCardHeight),
          mirror_(titleCardWidth, titleCardHeight) {}
    TextImage text_;
    PlacedImage mirror_;
};

}  // namespace

TitleCardImage buildTitleCard(int number) {
    if (number < 1 || number > titleCardCount) return nullptr;
    const TitleCardLayout& layout = layouts[number - 1];
    TitleCard* card = new TitleCard;
    // Ownership starts before the first setup call, so leaving early still frees the card; the raw
    // pointer only reaches its members.
    TitleCardImage owner(card);
    card->text_.setFontName("Segoe UI Light");
    card->text_.setText(layout.text);
    card->text_.setHeightScale(0.03f);
    card->text_.setPosition(layout.textX, layout.textY);
    card->text_.setColour(1.0f, 0.7451f, 0.92941f, 1.0f);
    card->text_.renderText();
    card->mirror_.setSource(&card->text_);
    card->mirror_.setPosition(0.5f, layout.mirrorY);
    card->mirror_.setMirrored(true);
    card->mirror_.compose();
    card->setBase(&card->text_);
    card->setOverlay(&card->mirror_);
    card->setOpacity(1.0f);
    card->compose();
    return owner;
}

#else

bool titleCardsAvailable() { return false; }
void ImageDeleter::operator()(Image*) const {}  // no card is ever made in this build
TitleCardImage buildTitleCard(int) { return nullptr; }

#endif

}  // namespace vexa
