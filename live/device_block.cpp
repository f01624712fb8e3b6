/*
 * Turns device settings into a song-source text block and back. Writing leaves out what a reader
 * would fill in anyway. Reading has no parser of its own: it wraps the block as a one-device song,
 * compiles it, reads the compiled song and takes the settings from slot 1.
 */
#include "live/device_block.h"

#include <cstdio>

#include "synth/device_types.h"
#include "synth/source/song_layout.h"
#include "synth/source/song_source.h"

namespace vexa::live {

std::string writeDeviceBlock(const DeviceSettings& s, std::span<const std::uint8_t> defaults) {
    const synth::DeviceType* type = synth::findDeviceType(s.type);
    if (!type) return {};
    std::string out = "device " + s.name + " " + std::string(type->name) + "\n";
    if (type->usesVoiceColumns() && s.voiceColumns != synth::source::defaultVoices(s.type))
        out += "  voices " + std::to_string(s.voiceColumns) + "\n";
    std::string set;
    for (int j = 0; j < type->parameterCount() && j < synth::kMaxParameters; ++j) {
        const int v = s.values[j];
        if (v < 0 || (j < static_cast<int>(defaults.size()) && v == defaults[j])) continue;
        // The length is tested before the next entry is added, so a line may run past 70
        // characters by one entry but never splits one.
        if (set.size() > 70) {
            out += "  set" + set + "\n";
            set.clear();
        }
        set += " " + std::string(type->parameters[j]) + "=" + std::to_string(v);
    }
    if (!set.empty()) out += "  set" + set + "\n";
    // 64 bytes go on a line, so 130 bytes give lines of 64, 64 and 2.
    for (std::size_t i = 0; i < s.extra.size(); i += 64) {
        out += "  extra ";
        for (std::size_t k = i; k < s.extra.size() && k < i + 64; ++k) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", s.extra[k]);
            out += hex;
        }
        out += "\n";
    }
    return out + "end\n";
}

DeviceSettings settingsOfSlot(const synth::Song& song, int slot) {
    const synth::DeviceBlock& block = song.blocks[static_cast<std::size_t>(slot)];
    DeviceSettings s;
    s.type = block.type;
    s.voiceColumns = block.voiceColumns;
    const auto extra = song.extra(block);
    s.extra.assign(extra.begin(), extra.end());
    const auto rows = song.rows(block);
    const int parameters = synth::parameterColumns(block.type);
    for (int j = 0; j < parameters && j < synth::kMaxParameters; ++j) {
        // Column-major: row 0 of column j.
        const std::size_t at = static_cast<std::size_t>(j) * block.rowCount;
        // With 16 rows, column 3 starts at byte 48. 0xFF marks a cell without a value, so the
        // entry keeps its initial -1.
        if (block.rowCount > 0 && at < rows.size() && rows[at] != 0xFF) s.values[j] = rows[at];
    }
    return s;
}

std::optional<DeviceSettings> readDeviceBlock(std::string_view text, std::string& error) {
    // The block compiled as the one device of a song; its first source line is "song".
    const std::string source = "song\n" + std::string(text) + "\n";
    const synth::source::CompileResult compiled = synth::source::compileSource(source);
    if (!compiled) {
        error = std::to_string(compiled.error->line - 1) + ":" + std::to_string(compiled.error->column) + ": " +
                compiled.error->message;
        return std::nullopt;
    }
    synth::SongReadResult read = synth::readSong(compiled.blob);
    // The count includes slot 0, so a single device in slot 1 makes 2.
    if (!read || read.song->deviceCount != 2) {
        error = "1:1: expected one 'device NAME TYPE' ... 'end' block";
        return std::nullopt;
    }
    DeviceSettings s = settingsOfSlot(*read.song, 1);
    // settingsOfSlot leaves the name empty, so it comes from the compiler's slot list.
    s.name = compiled.slots.size() > 1 ? compiled.slots[1].name : std::string();
    return s;
}

}  // namespace vexa::live
