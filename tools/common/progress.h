#pragma once
// A one-line progress display on stderr, shown only when stderr is a terminal.
#include <cstdint>
#include <string>

namespace vexa::tools {

class Progress {
public:
    Progress(std::string label, std::int64_t total);
    ~Progress();
    void update(std::int64_t done);
    void finish();

private:
    std::string label_;
    std::int64_t total_;
    int lastPercent_ = -1;
    bool enabled_;
    bool finished_ = false;
};

}  // namespace vexa::tools
