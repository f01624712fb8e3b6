/*
 * Turns key presses into controls and works out where a frame step or a loop goes. It keeps no
 * state: the driver passes in the time and acts on the answer.
 */
#include "app/playback_controls.h"

#include "content/timeline.h"

namespace vexa {

// The 5 s, 1 s and 1/30 s here are plain text repeating seekStepMs, fineSeekStepMs and
// framesPerSecond, so they have to change together.
const char* const controlKeysHelp =
    "  Space          pause / resume pictures and music\n"
    "  Left, Right    seek 5 s back / forward (with Shift: 1 s)\n"
    "  , and .        while paused: one frame (1/30 s) back / forward\n"
    "  Home           back to the start\n"
    "  L              loop the timeline entry showing (again: no loop)\n"
    "  S              frame statistics on / off\n"
    "  Escape         end\n";

const char* const controlKeysHint = "SPACE PAUSE  ,/. STEP  LEFT/RIGHT 5S (SHIFT 1S)  HOME  L LOOP  S STATS  ESC END";

Control controlFor(platform::KeyPress press) {
    using platform::Key;
    switch (press.key) {
    case Key::Space: return Control::Pause;
    case Key::Left: return press.shift ? Control::StepBack : Control::Back;
    case Key::Right: return press.shift ? Control::StepForward : Control::Forward;
    case Key::Home: return Control::Restart;
    case Key::L: return Control::Loop;
    case Key::S: return Control::Stats;
    case Key::Comma: return Control::FrameBack;
    case Key::Period: return Control::FrameForward;
    case Key::None: break;
    }
    return Control::None;
}

// From 100 ms, back gives frame 2 at 66 ms and forward frame 4 at 133 ms. From 110 ms, back goes
// to 100 ms, the start of the frame showing.
std::uint32_t frameStep(std::uint32_t t, bool forward, std::uint32_t end) {
    if (!forward) return t == 0 ? 0 : frameTime(frameAt(t - 1));
    const std::uint32_t next = frameTime(frameAt(t) + 1);
    return next < end ? next : t;
}

const TimelineEntry* loopEntryAt(const Timeline& timeline, std::uint32_t t) {
    const TimelineEntry* showing = nullptr;
    for (const TimelineEntry& entry : timeline)
        if (isActive(entry, t)) showing = &entry;
    return showing;
}

}  // namespace vexa
