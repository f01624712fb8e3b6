#pragma once
// A timeline text file read whole and checked (timeline_text.h).
#include <string>

#include "content/timeline.h"

namespace vexa {

// False with `message` set ("FILE:LINE:COL: what is wrong", or "FILE: why it cannot be
// read") when the file is refused; `out` is then left as it was.
bool loadTimelineFile(const std::string& path, Timeline& out, std::string& message);

}  // namespace vexa
