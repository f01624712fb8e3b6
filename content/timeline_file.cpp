#include "content/timeline_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "content/timeline_text.h"
#include "runtime/regular_file.h"

namespace vexa {

namespace {

constexpr std::size_t maxTimelineBytes = 1 << 20;  // some hundred times the longest timeline

}  // namespace

bool loadTimelineFile(const std::string& path, Timeline& out, std::string& message) {
    if (const std::string kind = notRegularFile(path); !kind.empty()) {
        message = path + ": " + kind;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        message = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::string text;
    char chunk[16384];
    std::size_t n;
    while (text.size() <= maxTimelineBytes && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        message = path + ": cannot read";
        return false;
    }
    if (text.size() > maxTimelineBytes) {
        message = path + ": larger than 1 MiB, too large for a timeline";
        return false;
    }
    TimelineTextError error;
    if (!readTimelineText(text, out, error)) {
        message = path + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.message;
        return false;
    }
    return true;
}

}  // namespace vexa
