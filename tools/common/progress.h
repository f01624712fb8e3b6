#pragma once
// Progress of a long job on stderr (its label made printable). On a terminal one line is redrawn in place; in a log (a
// pipe or a file) a line is written every 5 % or every 10 s, whichever comes first. Both
// show how far the job is, its rate and the time it still needs:
//   capturing out.mp4  45% frame 1890/4190, 23.1 fps, ETA 1:40
#include <chrono>
#include <cstdint>
#include <string>

namespace vexa::tools {

struct ProgressUnits {
    const char* item = "frame";  // what is counted
    const char* rate = "fps";    // items per second
};

class Progress {
public:
    Progress(std::string label, std::int64_t total, ProgressUnits units = {});
    ~Progress();
    void update(std::int64_t done);
    void finish();

    // The line for `done` of `total` after `seconds`, without the label.
    static std::string describe(std::int64_t done, std::int64_t total, double seconds, ProgressUnits units = {});

private:
    using Clock = std::chrono::steady_clock;
    std::string label_;
    std::int64_t total_;
    ProgressUnits units_;
    bool terminal_;
    Clock::time_point start_, lastLine_;
    std::int64_t lastStep_ = -1;  // the last percent (terminal) or 5 % step (log) shown
    bool shown_ = false, finished_ = false;
};

}  // namespace vexa::tools
