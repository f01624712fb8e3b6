/*
 * Finds a slot by name and turns it into device settings. The search starts at slot 1 and stops at
 * the first match, even if its type is unknown.
 */
#include "tools/vexa-song/slot_settings.h"

#include "synth/device_types.h"

namespace vexa::tools::song {

std::optional<live::DeviceSettings> slotSettings(const NamedSong& named, const std::string& name) {
    for (std::size_t slot = 1; slot < named.slots.size(); ++slot) {
        if (named.slots[slot].name != name) continue;
        if (!synth::findDeviceType(named.song.blocks[slot].type)) return std::nullopt;
        live::DeviceSettings s = live::settingsOfSlot(named.song, static_cast<int>(slot));
        s.name = name;
        return s;
    }
    return std::nullopt;
}

}  // namespace vexa::tools::song
