/*
 * Turns a path into a checked timeline in three steps, each of which can refuse with a message
 * that starts with the path: the kind of file, a read of bounded size, then the parse.
 */
#include "content/timeline_file.h"

#include <cerrno>
#include <cstring>

#include "content/timeline_text.h"
#include "platform/files/bounded_file.h"
#include "runtime/regular_file.h"

namespace vexa {

namespace {

// The TooLarge message spells this limit out as 1 MiB, so change both together.
constexpr std::size_t maxTimelineBytes = 1 << 20;  // some hundred times the longest timeline

}  // namespace

bool loadTimelineFile(const std::string& path, Timeline& out, std::string& message) {
    if (const std::string kind = notRegularFile(path); !kind.empty()) {
        message = path + ": " + kind;
        return false;
    }
    std::vector<std::uint8_t> bytes;
    switch (platform::readFileUpTo(path, maxTimelineBytes, bytes)) {
    case platform::BoundedRead::Read: break;
    case platform::BoundedRead::CannotOpen: message = path + ": cannot open: " + std::strerror(errno); return false;
    case platform::BoundedRead::Failed: message = path + ": cannot read"; return false;
    case platform::BoundedRead::TooLarge: message = path + ": larger than 1 MiB, too large for a timeline"; return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    TimelineTextError error;
    if (!readTimelineText(text, out, error)) {
        // Gives a form such as "show.txt:3:12: ...", with line and column counted from 1.
        message = path + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.message;
        return false;
    }
    return true;
}

}  // namespace vexa
