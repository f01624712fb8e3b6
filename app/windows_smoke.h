#pragma once
// The unattended mode of the Windows presentation, for scripts/wine-run-vexa.sh only. It is
// off unless the environment variable VEXA_SMOKE is set:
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
// A device failure is printed instead of shown in a message box, so nothing waits for a user.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace vexa {

class StartupBuild;

class WindowsSmoke {
public:
    // Reads the environment.
    WindowsSmoke();
    ~WindowsSmoke();
    WindowsSmoke(const WindowsSmoke&) = delete;
    WindowsSmoke& operator=(const WindowsSmoke&) = delete;

    bool enabled() const { return enabled_; }

    // Starts the helper that answers the setup dialog; `finishDialog` joins it and reports
    // the settings the dialog returned.
    void startDialogHelper();
    void finishDialog(bool run, std::int32_t width, std::int32_t height, std::int32_t windowStyle);

    void deviceCreated(std::uint32_t width, std::uint32_t height, std::uint32_t renderWidth, std::uint32_t renderHeight);
    void deviceFailed(const char* error);
    // Which programs compiled, and how long the build took; sizes the read-back buffer.
    void buildStarted();
    void buildFinished(const StartupBuild& objects);
    void musicStarted(bool withSound);

    // The last frame is read back (before it is presented) to count the pixels it drew.
    bool lastFrameDue() const { return enabled_ && frames_ + 1 == frameLimit_; }
    void readBack(const StartupBuild& objects);
    void clockRead(std::uint32_t musicTime) { lastClock_ = musicTime; }
    void framePresented(std::uint32_t musicTime);
    bool quitRequested() const { return enabled_ && frames_ >= frameLimit_ + kEscapeFrames; }
    std::uint32_t clockOffset() const { return clockOffset_; }
    // How the loop ended; after the shutdown.
    void shutdownFinished(int exitCode, bool quitByWindow);

    static void line(const char* format, ...);

private:
    static constexpr std::uint32_t kEscapeFrames = 30;
    void answerDialog();
    void writeShot(const char* path, std::uint32_t width, std::uint32_t height) const;

    bool enabled_ = false;
    bool cancel_ = false;
    std::int32_t style_ = -1;  // the style to select, or -1 to keep the preselected one
    std::uint32_t frameLimit_ = 0;
    std::uint32_t clockOffset_ = 0;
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
