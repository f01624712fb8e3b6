#include "tools/vexa-song/slot_settings.h"

#include "synth/device_types.h"

namespace vexa::tools::song {

std::optional<live::DeviceSettings> slotSettings(const NamedSong& named, const std::string& name) {
    for (std::size_t slot = 1; slot < named.slots.size(); ++slot) {
        if (named.slots[slot].name != name) continue;
        const synth::DeviceBlock& block = named.song.blocks[slot];
        if (!synth::findDeviceType(block.type)) return std::nullopt;
        live::DeviceSettings s;
        s.name = name;
        s.type = block.type;
        s.voiceColumns = block.voiceColumns;
        const auto extra = named.song.extra(block);
        s.extra.assign(extra.begin(), extra.end());
        const auto rows = named.song.rows(block);
        for (int j = 0; j < synth::parameterColumns(block.type) && j < synth::kMaxParameters; ++j) {
            const std::size_t at = static_cast<std::size_t>(j) * block.rowCount;
            if (block.rowCount > 0 && at < rows.size() && rows[at] != 0xFF) s.values[j] = rows[at];
        }
        return s;
    }
    return std::nullopt;
}

}  // namespace vexa::tools::song
