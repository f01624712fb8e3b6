#include "app/playback_controls.h"

#include "content/timeline.h"

namespace vexa {

const char* const controlKeysHelp =
    "  Space          pause / resume pictures and music\n"
    "  Left, Right    seek 5 s back / forward (with Shift: 1 s)\n"
    "  Home           back to the start\n"
    "  L              loop the timeline entry showing (again: no loop)\n"
    "  S              frame statistics on / off\n"
    "  Escape         end\n";

const char* const controlKeysHint = "SPACE PAUSE  LEFT/RIGHT 5S (SHIFT 1S)  HOME START  L LOOP  S STATS  ESC END";

Control controlFor(platform::KeyPress press) {
    using platform::Key;
    switch (press.key) {
    case Key::Space: return Control::Pause;
    case Key::Left: return press.shift ? Control::StepBack : Control::Back;
    case Key::Right: return press.shift ? Control::StepForward : Control::Forward;
    case Key::Home: return Control::Restart;
    case Key::L: return Control::Loop;
    case Key::S: return Control::Stats;
    case Key::None: break;
    }
    return Control::None;
}

const TimelineEntry* loopEntryAt(const Timeline& timeline, std::uint32_t t) {
    const TimelineEntry* showing = nullptr;
    for (const TimelineEntry& entry : timeline)
        if (isActive(entry, t)) showing = &entry;
    return showing;
}

}  // namespace vexa
