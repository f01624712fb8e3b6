/*
 * Builds the one glyph that Scene 1 repeats; without the text library callers still get a valid
 * node, so the scene graph keeps its shape.
 */
#include "content/letter.h"

#if VEXA_HAVE_SCENE_TEXT
#include "scene/text/text_node.h"
#endif

namespace vexa {

SceneNode* makeLetter(Scene& scene, const char* label) {
#if VEXA_HAVE_SCENE_TEXT
    TextNode* letter = scene.make<TextNode>(label);
    letter->setFontName("Arial");
    letter->setFontWeight(1);
    letter->setText("o");
    letter->setAlignment(1);
    letter->setTextScale(1.0f);
    letter->setExtrusion(0.2f);
    letter->setTextOffset(0.0f, 0.481f, 0.0f);
    // 1.11701 radians, about 64 degrees.
    letter->setTextRotation(0.0f, 1.11701f, 0.0f);
    letter->setTextColour(1.0f, 1.0f, 1.0f, 1.0f);
    letter->buildText();
    return letter;
#else
    return scene.make<SceneNode>(label);
#endif
}

}  // namespace vexa
