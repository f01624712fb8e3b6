#include "tools/common/progress.h"

#include <unistd.h>

#include <cstdio>

namespace vexa::tools {

Progress::Progress(std::string label, std::int64_t total)
    : label_(std::move(label)), total_(total), enabled_(::isatty(2) != 0) {}

Progress::~Progress() { finish(); }

void Progress::update(std::int64_t done) {
    if (!enabled_ || total_ <= 0) return;
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::fprintf(stderr, "\r%s %3d%%", label_.c_str(), percent);
    std::fflush(stderr);
}

void Progress::finish() {
    if (!enabled_ || finished_) return;
    finished_ = true;
    if (lastPercent_ >= 0) std::fprintf(stderr, "\n");
}

}  // namespace vexa::tools
