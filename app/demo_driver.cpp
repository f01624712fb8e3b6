#include "app/demo_driver.h"

#include "content/timeline.h"

namespace vexa {

namespace {

// What the controls have set: the driver keeps it, the system only hears the changes.
struct PlaybackState {
    bool paused = false;
    bool looping = false;
    // Where the last frame step went, until the clock shows it (steps given one after
    // another before it does go on from there).
    std::int64_t stepTarget = -1;

    void apply(Control control, std::uint32_t t, DemoSystem& system) {
        const std::uint32_t last = endTime - 1;  // a seek stops on the last frame
        if (stepTarget == t || (control != Control::FrameBack && control != Control::FrameForward)) stepTarget = -1;
        switch (control) {
        case Control::FrameBack:
        case Control::FrameForward: {
            if (!paused) break;
            const std::uint32_t from = stepTarget >= 0 ? static_cast<std::uint32_t>(stepTarget) : t;
            const std::uint32_t to = frameStep(from, control == Control::FrameForward, endTime);
            stepTarget = to;
            system.seekMusic(to);
            break;
        }
        case Control::Pause:
            paused = !paused;
            system.pauseMusic(paused);
            break;
        case Control::Back: system.seekMusicBy(-seekStepMs, last); break;
        case Control::Forward: system.seekMusicBy(seekStepMs, last); break;
        case Control::StepBack: system.seekMusicBy(-fineSeekStepMs, last); break;
        case Control::StepForward: system.seekMusicBy(fineSeekStepMs, last); break;
        case Control::Restart: system.seekMusic(0); break;
        case Control::Loop:
            if (looping) {
                looping = false;
                system.loopMusic(0, 0);
            } else if (const TimelineEntry* entry = loopEntryAt(system.timeline(), t)) {
                looping = true;
                system.loopMusic(entry->start, entry->end);
            }
            break;
        case Control::Stats: system.toggleStats(); break;
        case Control::None: break;
        }
    }
};

}  // namespace

int runDemo(DemoSystem& system) {
    StartupSettings settings;  // 1920 x 1080, Fullscreen
    if (!system.showSetup(settings)) return 1;
    if (!system.createDevice(settings)) {
        system.reportDeviceError();
        system.destroyDevice();
        return 1;
    }
    system.build(renderSizeFor(settings.width, settings.height));
    // The clock starts counting only now that loading is over.
    system.startMusic();

    PlaybackState playback;
    // Paused, the clock stands still: once its picture has been shown, it is not drawn again
    // until a control, the clock moving (a seek is heard) or the window asks for it.
    bool shown = false;
    std::uint32_t shownT = 0;
    while (!system.quitRequested()) {
        const std::uint32_t t = system.musicTime();
        if (t >= endTime) break;
        bool acted = false;
        for (Control c = system.nextControl(); c != Control::None; c = system.nextControl()) {
            playback.apply(c, t, system);
            acted = true;
        }
        if (playback.paused && shown && t == shownT && !acted && !system.repaintNeeded()) {
            system.waitForInput(pausedWaitMs);
            continue;
        }
        system.composeFrame(t);
        system.present();
        shown = true;
        shownT = t;
    }

    system.releasePipelineStates();
    system.stopMusic();
    system.releaseAll();
    system.destroyDevice();
    return 0;
}

}  // namespace vexa
