#include "app/resolution_governor.h"

namespace vexa {

namespace {

constexpr double windowMinMs = 500.0;
constexpr int windowMinFrames = 3;
constexpr double slowFactor = 1.05;  // frames this much over the budget do not keep up
constexpr double roomFactor = 0.85;  // a predicted time under this share of the budget has room
constexpr double pacedFactor = 0.95;
constexpr double upAfterDownMs = 2000.0;
constexpr double longestProbeWaitMs = 64000.0;

double cost(int step) { return ResolutionGovernor::stepCosts[step]; }

}  // namespace

void ResolutionGovernor::change(int step) {
    step_ = step;
    skip_ = 2;
    windowMs_ = 0;
    windowFrames_ = 0;
    keptUpMs_ = 0;
}

bool ResolutionGovernor::frameDone(double frameMs) {
    if (fixed_ || budgetMs_ <= 0) return false;
    sinceDownMs_ += frameMs;
    if (skip_ > 0) {
        --skip_;
        return false;
    }
    windowMs_ += frameMs;
    ++windowFrames_;
    if (windowMs_ < windowMinMs || windowFrames_ < windowMinFrames) return false;
    const double average = windowMs_ / windowFrames_;
    const double windowLength = windowMs_;
    windowMs_ = 0;
    windowFrames_ = 0;

    if (average > budgetMs_ * slowFactor) {
        keptUpMs_ = 0;
        if (probing_) probeWaitMs_ = probeWaitMs_ * 2 < longestProbeWaitMs ? probeWaitMs_ * 2 : longestProbeWaitMs;
        probing_ = false;
        if (step_ + 1 >= stepCount) return false;
        sinceDownMs_ = 0;
        change(step_ + 1);
        return true;
    }
    if (probing_) probeWaitMs_ = 4000;  // the try held
    probing_ = false;
    keptUpMs_ += windowLength;
    if (step_ == 0 || sinceDownMs_ < upAfterDownMs) return false;
    const double predicted = average * cost(step_ - 1) / cost(step_);
    if (predicted < budgetMs_ * roomFactor) {
        change(step_ - 1);
        return true;
    }
    // Frames right at the budget look paced by the display: only a try can tell.
    if (average > budgetMs_ * pacedFactor && keptUpMs_ >= probeWaitMs_) {
        probing_ = true;
        change(step_ - 1);
        return true;
    }
    return false;
}

}  // namespace vexa
