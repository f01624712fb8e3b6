#pragma once
// The unattended mode of the Windows presentation, for the Wine checks (scripts/wine-run-vexa.sh,
// scripts/wine-verify.sh). It observes vexa-unattended.exe and vexa-verify.exe and is off
// unless the environment variable VEXA_SMOKE is set:
//   VEXA_SMOKE=N        a helper thread waits for the setup dialog, reports what it shows and
//                       presses Run; after N presented frames an Escape key press is posted
//                       to the window, which ends the main loop as a user's would (should it
//                       not within 30 more frames, the loop is ended anyway and that is
//                       reported). Progress lines go to standard output.
//   VEXA_SMOKE=cancel   the helper presses Cancel instead.
//   VEXA_SMOKE_STYLE=0|1|2  (optional) the window style the helper selects before Run.
//   VEXA_SMOKE_SHOT=PATH  (optional) the last frame read back is written there as a PPM.
//   VEXA_SMOKE_FROM=MS  (optional) the clock the main loop reads starts MS milliseconds in,
//                       so that a short run reaches a later part of the timeline.
//   VEXA_SMOKE_AT=T[,T...]  (optional) a frozen clock instead of the music's: the clock is held
//                       at each instant T in turn for one frame, and that frame is written as
//                       frame_T.ppm into the folder VEXA_SMOKE_FRAMES. An entry P:T draws a
//                       frame at P first (not written), the frame a capture draws before T.
//                       N then counts only the frames after the last instant (the clock stays
//                       there).
// A device failure is printed instead of shown in a message box, so nothing waits for a user.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>


namespace vexa {

class StartupBuild;

// What the presentation reports while it runs (through ObservedPresentation), and the two
// things the run steers: the clock the main loop reads and the end of the loop.
class UnattendedRun final {
public:
    // Reads the environment; false from `valid` with a message on a malformed VEXA_SMOKE_AT.
    UnattendedRun();
    ~UnattendedRun();
    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;

    bool enabled() const { return enabled_; }
    bool valid() const { return valid_; }

    void setupShowing();
    void setupFinished(bool run, std::int32_t width, std::int32_t height, std::int32_t windowStyle);
    void deviceCreated(std::uint32_t width, std::uint32_t height, std::uint32_t renderWidth,
                       std::uint32_t renderHeight);
    bool deviceFailed(const char* error);
    void buildStarted();
    void buildFinished(const StartupBuild& objects);
    void musicStarted(bool withSound);
    std::uint32_t musicTime(std::uint32_t music);
    void frameComposed(const StartupBuild& objects, std::uint32_t t);
    void framePresented(std::uint32_t t);
    bool quitRequested() const { return enabled_ && frames_ >= frameLimit_ + kEscapeFrames; }

    // How the loop ended; after the shutdown.
    void shutdownFinished(int exitCode, bool quitByWindow);

    static void line(const char* format, ...);

private:
    static constexpr std::uint32_t kEscapeFrames = 30;
    struct HeldFrame {
        std::uint32_t t;
        bool written;  // false for the preceding frame
    };
    void answerDialog();
    bool readBack(const StartupBuild& objects);
    void writeShot(const std::string& path, std::uint32_t width, std::uint32_t height) const;

    bool enabled_ = false;
    bool valid_ = true;
    bool cancel_ = false;
    std::int32_t style_ = -1;  // the style to select, or -1 to keep the preselected one
    std::uint32_t frameLimit_ = 0;
    std::uint32_t clockOffset_ = 0;
    std::vector<HeldFrame> held_;  // the frozen clock's frames, in order
    std::string framesFolder_;
    std::uint32_t framesWritten_ = 0;
    std::uint32_t frames_ = 0;
    std::uint32_t firstTime_ = 0;
    std::uint32_t lastTime_ = 0;
    std::uint32_t lastClock_ = 0;
    double buildStart_ = 0.0;
    double loopStart_ = 0.0;
    std::thread helper_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace vexa
