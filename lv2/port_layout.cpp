/*
 * Numbers a device type's ports in one running count, and derives its URI, its readable parameter
 * labels and its number of note columns.
 */
#include "lv2/port_layout.h"

#include <cctype>

#include "synth/audio_format.h"

namespace vexa::lv2 {

PortLayout portLayout(const synth::DeviceType& type) {
    PortLayout p;
    p.instrument = type.rule == synth::RenderRule::instrument;
    // Port 0 is the event input. An instrument with 10 parameters gets audio out at 1 and 2, tempo
    // 3, latency 6, parameters from 7 and a count of 17; an effect's numbers from audio out on are
    // two higher.
    int next = 1;
    if (!p.instrument) {
        p.audioIn = next;
        next += 2;
    }
    p.audioOut = next;
    next += 2;
    p.tempo = next++;
    p.rowsPerBeat = next++;
    p.lowLatency = next++;
    p.latency = next++;
    p.firstParameter = next;
    p.count = next + type.parameterCount();
    return p;
}

std::string pluginUri(const synth::DeviceType& type) { return std::string(kUriBase) + std::string(type.name); }

std::string labelOf(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i == 0) {
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (std::isupper(static_cast<unsigned char>(c))) {
            out += ' ';
            // A digit starts a new word only after a non-digit: "osc2Level" gives "Osc 2 level",
            // "delay12" gives "Delay 12".
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (std::isdigit(static_cast<unsigned char>(c)) &&
                   !std::isdigit(static_cast<unsigned char>(name[i - 1]))) {
            out += ' ';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

int pluginVoiceColumns(const synth::DeviceType& type) {
    return type.usesVoiceColumns() ? synth::kMaxNoteColumns : type.fixedNoteColumns;
}

}  // namespace vexa::lv2
