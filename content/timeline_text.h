#pragma once
// The timeline as text, one entry a line in drawing order, each with what it shows, its
// interval in milliseconds and the parameters of its kind under their field names:
//
//   scene 1 from=0 to=18640 dofBlurWidth=0.8 dofFocalDistance=5.1 skyBrightness=6 envRotation=-0.1,-1.4 fadeIn=0.3
//   fadeOut=0.1 card 1 from=23300 to=32621 fadeIn=0.3 fadeOut=0.3 fade from=132815 to=139805
//
// '#' starts a comment. Reading checks everything a frame relies on and refuses the first
// fault with its line and column; writing the compiled-in timeline and reading it back gives
// the same entries wherever a frame reads them.
#include <string>
#include <string_view>

#include "content/timeline.h"

namespace vexa {

struct TimelineTextError {
    int line = 0;    // 1-based
    int column = 0;  // 1-based
    std::string message;
};

std::string writeTimelineText(const Timeline& timeline);

// False with `error` set when the text is refused; `out` is then left as it was.
bool readTimelineText(std::string_view text, Timeline& out, TimelineTextError& error);

}  // namespace vexa
