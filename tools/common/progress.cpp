/*
 * Throttles a job's progress reports to stderr. update decides whether the job has moved on or
 * enough time has passed, describe builds the text from the counts and the elapsed time, and
 * finish, which the destructor also calls, ends the output; updates after it are ignored.
 */
#include "tools/common/progress.h"

#include "runtime/printable.h"

#include <unistd.h>

#include <cstdio>

namespace vexa::tools {

namespace {

std::string clockText(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

Progress::Progress(std::string label, std::int64_t total, ProgressUnits units)
    : label_(printable(label)),
      total_(total),
      units_(units),
      terminal_(::isatty(2) != 0),
      start_(Clock::now()),
      lastLine_(start_) {}

Progress::~Progress() { finish(); }

std::string Progress::describe(std::int64_t done, std::int64_t total, double seconds, ProgressUnits units) {
    char text[160];
    // Rounded down, so 100 % shows only once done reaches total; a total of 0 counts as complete.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    int n = std::snprintf(text, sizeof text, "%3d%% %s %lld/%lld", percent, units.item, static_cast<long long>(done),
                          static_cast<long long>(total));
    if (done > 0 && seconds > 0.0) {
        const double rate = static_cast<double>(done) / seconds;
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ", %.*f %s",
                           rate < 10     ? 2
                           : rate < 1000 ? 1
                                         : 0,
                           rate, units.rate);
        // Assumes the average rate so far holds: 2300 frames left at 23.1 fps take about 99.6 s,
        // which clockText rounds to 1:40.
        if (done < total)
            std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ", ETA %s",
                          clockText(static_cast<double>(total - done) / rate).c_str());
    }
    return text;
}

void Progress::update(std::int64_t done) {
    if (total_ <= 0 || finished_) return;
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double sinceLine = std::chrono::duration<double>(now - lastLine_).count();
    if (terminal_) {
        const std::int64_t percent = done * 100 / total_;
        // Within one percent the line is still redrawn after a second, so the rate and ETA of a
        // slow job keep moving.
        if (percent == lastStep_ && sinceLine < 1.0) return;
        lastStep_ = percent;
        // The carriage return goes back to the start of the line, and the escape sequence clears
        // what a longer previous text left.
        std::fprintf(stderr, "\r%s %s\033[K", label_.c_str(), describe(done, total_, seconds, units_).c_str());
    } else {
        // Steps of 5 %: 1890 of 4190 is step 9, which lasts until 50 %. lastStep_ starts at -1, so
        // the first update is written.
        const std::int64_t step = done * 20 / total_;
        if (step == lastStep_ && sinceLine < 10.0) return;
        lastStep_ = step;
        std::fprintf(stderr, "%s %s\n", label_.c_str(), describe(done, total_, seconds, units_).c_str());
    }
    lastLine_ = now;
    shown_ = true;
    std::fflush(stderr);
}

void Progress::finish() {
    if (finished_) return;
    finished_ = true;
    // Leaves the redrawn line, so that later output starts on its own.
    if (terminal_ && shown_) std::fprintf(stderr, "\n");
}

}  // namespace vexa::tools
