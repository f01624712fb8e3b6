#include "tools/vexa-song/stems.h"

#include <algorithm>

#include "synth/device_types.h"

namespace vexa::tools::song {

namespace {

constexpr int kNobody = -1;  // fed by no instrument
constexpr int kShared = -2;  // fed by more than one

bool isInstrument(const synth::Song& song, int slot) {
    return synth::renderRule(song.deviceTypes[slot]) == synth::RenderRule::instrument;
}

// For every slot, the instrument whose signal alone reaches it: an instrument owns itself,
// an effect belongs to the one instrument that feeds it (through other effects), or to
// nobody, or is shared. Routes may form cycles, so this is iterated to a fixed point.
std::vector<int> owners(const synth::Song& song) {
    const int n = song.deviceCount;
    std::vector<int> owner(n, kNobody);
    for (int s = 1; s < n; ++s)
        if (isInstrument(song, s)) owner[s] = s;
    for (bool changed = true; changed;) {
        changed = false;
        for (const synth::Connection& c : song.connections) {
            const int d = c.destination, from = owner[c.source];
            if (d == 0 || c.source == 0 || isInstrument(song, d) || from == kNobody || owner[d] == from) continue;
            const int joined = owner[d] == kNobody ? from : kShared;
            if (joined != owner[d]) {
                owner[d] = joined;
                changed = true;
            }
        }
    }
    return owner;
}

// Positions in the processing order: a route into a device that renders earlier in the
// block is lost in the mix, and stays lost in the stem.
std::vector<int> orderPositions(const synth::Song& song) {
    std::vector<int> position(song.deviceCount, song.deviceCount);
    for (int k = song.deviceCount - 2; k >= 0; --k) position[song.processingOrder[k]] = k;
    position[0] = song.deviceCount;  // the master bus takes everything
    return position;
}

}  // namespace

std::vector<std::uint8_t> stemSong(const synth::Song& song, const StemsPlan& plan, int instrument) {
    const std::vector<int>& owner = plan.owner;
    std::vector<std::uint8_t> bytes = song.bytes;
    const std::vector<int> position = orderPositions(song);
    const std::size_t connectionList = 12 + 2 * static_cast<std::size_t>(song.deviceCount);
    for (std::size_t k = 0; k < song.connections.size(); ++k) {
        const synth::Connection& c = song.connections[k];
        std::uint8_t* entry = bytes.data() + connectionList + 3 * k;
        const bool fromChain = c.source != 0 && owner[c.source] == instrument;
        const bool intoChain = c.destination != 0 && owner[c.destination] == instrument &&
                               !isInstrument(song, c.destination);
        if (fromChain && !intoChain && position[c.destination] > position[c.source]) {
            entry[1] = 0;  // where it meets other signals, the stem goes to the master bus
        } else if (!fromChain || !intoChain) {
            // Slot 0 never renders, so a route from it never carries anything.
            entry[0] = 0;
            entry[1] = 0;
        }
    }
    for (int s = 1; s < song.deviceCount; ++s) {
        if (s == instrument || !isInstrument(song, s)) continue;
        // An empty row range: the other instruments stay silent.
        std::uint8_t* header = bytes.data() + song.blocks[s].offset;
        header[0] = header[1] = 0xFF;
        header[2] = header[3] = 0;
    }
    return bytes;
}

StemsPlan planStems(const synth::Song& song) {
    StemsPlan plan;
    plan.owner = owners(song);
    const std::vector<int>& owner = plan.owner;
    for (int s = 1; s < song.deviceCount; ++s) {
        if (!isInstrument(song, s) && owner[s] == kShared) plan.sharedEffects.push_back(s);
        if (!isInstrument(song, s)) continue;
        StemPlan stem{s, {s}};
        for (int e = 1; e < song.deviceCount; ++e)
            if (e != s && owner[e] == s && !isInstrument(song, e)) stem.chain.push_back(e);
        plan.stems.push_back(std::move(stem));
    }
    return plan;
}

}  // namespace vexa::tools::song
