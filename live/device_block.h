#pragma once
// A device's settings as a song source block: what a plugin saves as its state, what a
// preset holds, and what pastes into a song as it is.
//
//   device pad unison
//     voices 3
//     set unison=4 wave1=2 level1=200
//     extra 0a0b...
//   end
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "synth/device.h"
#include "synth/song.h"

namespace vexa::live {

struct DeviceSettings {
    std::string name;  // the slot name
    int type = 0;
    int voiceColumns = 0;
    // Parameter values of the first row; -1 where the block leaves the fresh value.
    std::array<int, synth::kMaxParameters> values{};
    std::vector<std::uint8_t> extra;

    DeviceSettings() { values.fill(-1); }
};

// The settings of the device in a slot of a song (its first row's values); the name is left
// empty. The slot must hold a device.
DeviceSettings settingsOfSlot(const synth::Song& song, int slot);

// The block text. `defaults` (if given) leaves out the values equal to them.
std::string writeDeviceBlock(const DeviceSettings& settings, std::span<const std::uint8_t> defaults = {});

// Reads one `device ... end` block (patterns and rows after the first are ignored). Nothing,
// with `error` set (the compiler's "LINE:COL: message"), when it is not a valid block.
std::optional<DeviceSettings> readDeviceBlock(std::string_view text, std::string& error);

}  // namespace vexa::live
