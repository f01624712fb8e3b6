#pragma once
// The program's spine: settings, device, start-up build, music, the main loop on the music
// clock, and the shutdown in its fixed order. What it drives is behind DemoSystem, so the
// sequence exists once and tests can follow it without a window.
#include <cstdint>

#include "app/playback_controls.h"
#include "content/startup_build.h"
#include "content/timeline.h"
#include "platform/graphics/gpu_device_factory.h"

namespace vexa {

using platform::StartupSettings;
using platform::WindowStyle;

// What the driver uses, in the order a run uses it.
class DemoSystem {
public:
    virtual ~DemoSystem() = default;
    // The setup step; false when the user cancels.
    virtual bool showSetup(StartupSettings& settings) = 0;
    // The window and the graphics device; false when either cannot be made.
    virtual bool createDevice(const StartupSettings& settings) = 0;
    virtual void reportDeviceError() = 0;
    virtual void destroyDevice() = 0;
    virtual void build(RenderSize renderSize) = 0;
    virtual void startMusic() = 0;
    virtual bool quitRequested() = 0;
    virtual std::uint32_t musicTime() = 0;  // milliseconds
    virtual void composeFrame(std::uint32_t t) = 0;
    virtual void present() = 0;
    virtual void releasePipelineStates() = 0;
    virtual void stopMusic() = 0;  // the audio thread has finished when this returns
    virtual void releaseAll() = 0;

    // The player's controls: the next one the user gave (None when there is none left), and
    // what the driver makes of them. Pictures follow the music clock, so these act on the music.
    virtual Control nextControl() { return Control::None; }
    virtual void seekMusic(std::uint32_t /*ms*/) {}
    // By `ms` from where the music is when the seek is heard, kept within 0..limitMs.
    virtual void seekMusicBy(std::int32_t /*ms*/, std::uint32_t /*limitMs*/) {}
    virtual void pauseMusic(bool /*paused*/) {}
    // Playing on from endMs goes on at startMs; endMs <= startMs: no loop.
    virtual void loopMusic(std::uint32_t /*startMs*/, std::uint32_t /*endMs*/) {}
    virtual void toggleStats() {}
    // While paused on a picture already shown: waits up to `ms` for the user (a key, the
    // window), without drawing. True when the window needs the picture drawn again.
    virtual void waitForInput(std::uint32_t /*ms*/) {}
    virtual bool repaintNeeded() { return false; }
    // The timeline the frames follow (L loops its entries).
    virtual const Timeline& timeline() { return compiledTimeline(); }
};

// How long a paused run waits for the user before it looks at the music clock again (a
// pause or a seek is heard some 50 ms after its key).
constexpr std::uint32_t pausedWaitMs = 20;

// 1 when the user cancels or the window or device cannot be made, 0 after a normal run
// (ended by Escape, closing the window or the clock reaching endTime). The controls are
// taken before each frame is composed, at the clock value of that frame.
int runDemo(DemoSystem& system);

}  // namespace vexa
