#pragma once
// A device slot of a song as the settings of its device: the type, voices, extra data and the
// parameter values of its first row (what a preset or an imported track takes from a song).
#include <optional>
#include <string>

#include "live/device_block.h"
#include "tools/vexa-song/named_song.h"

namespace vexa::tools::song {

// The slot of that name, or nothing.
std::optional<live::DeviceSettings> slotSettings(const NamedSong& song, const std::string& name);

}  // namespace vexa::tools::song
