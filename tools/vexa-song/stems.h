#pragma once
// Stems: one recording per instrument slot, for mixing and checking a song elsewhere.
//
// An instrument's stem is its signal through its own chain of effects, the effects fed by it
// alone, up to the point where it meets another instrument's signal: a route from its chain
// into a shared effect (or into another instrument) goes straight to the master bus instead.
// Nothing is lost or doubled, so when no effect is shared the stems sum to the full mix
// (within rounding); shared effects are not in any stem.
#include <cstdint>
#include <string>
#include <vector>

#include "synth/song.h"

namespace vexa::tools::song {

struct StemPlan {
    int instrument = 0;      // its slot
    std::vector<int> chain;  // the slots of its own chain, the instrument first
};

struct StemsPlan {
    std::vector<StemPlan> stems;     // in slot order
    std::vector<int> sharedEffects;  // effects fed by more than one instrument
    std::vector<int> owner;          // per slot: the instrument whose signal alone reaches it
};

StemsPlan planStems(const synth::Song& song);

// The song that plays the stem of `instrument` alone: made when that stem renders, so the
// plan holds no copy of the song per stem.
std::vector<std::uint8_t> stemSong(const synth::Song& song, const StemsPlan& plan, int instrument);

}  // namespace vexa::tools::song
