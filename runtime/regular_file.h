#pragma once
// Files a program reads again while it runs (a timeline, a song, GPU programs saved in place)
// must never make it wait: a FIFO or a device put in a file's place would hold the open or the
// read until a writer comes, with the frame loop standing still and signals unheard.
#include <string>

namespace vexa {

// Empty when `path` is a regular file (links followed) or does not exist (opening it then says
// why); else why it is not read: "a FIFO, not a regular file", "a folder, not a regular file".
std::string notRegularFile(const std::string& path);

}  // namespace vexa
