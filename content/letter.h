#pragma once
// The extruded letter of the first scene: an "o" in bold Arial, centred, turned a little
// about y and lifted off the axis.
#include "content/scene.h"

namespace vexa {

// A text node when the text library is built; otherwise an empty node that draws nothing.
SceneNode* makeLetter(Scene& scene, const char* label);

}  // namespace vexa
