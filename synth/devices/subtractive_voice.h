#pragma once
// The parts the poly synth (type 7) and the saw synth (type 17) share: the amplitude
// envelope (attack, decay, timed sustain, release), the one-shot filter sweep, and the
// pairing of each note column's two voices by their armed flags.
//
// A release length that drops to 0 while a voice is releasing would divide by zero in the
// release ramp: the release then ends at once (the voice stops, as at the end of a release).
#include <array>
#include <cstdint>

#include "synth/signal_tables.h"
#include "synth/state_variable_filter.h"

namespace vexa::synth {

// What one block of a voice reads from its device's parameters.
struct SubtractiveSettings {
    std::uint32_t attackFrames = 0;
    std::uint32_t decayFrames = 0;
    std::uint32_t holdFrames = 0;     // the timed sustain before the release starts by itself
    std::uint32_t releaseFrames = 0;  // 0: notes never release
    float sustain = 0.0f;
    int filterMode = 0;  // 0 none, 1..4 as the state-variable filter; above 4 silence
    float cutoff = 0.0f;
    float resonance = 0.0f;
    float sweepRate = 0.0f;   // per frame; infinite for a sweep time of 0
    unsigned sweepShape = 0;  // curveBlend shape
    float sweepDepth = 0.0f;
};

// The two devices scale the release ramp in a different order (this decides the rounding).
enum class ReleaseRamp {
    levelFirst,  // y x level x countdown / length
    ratioFirst,  // y x (countdown / length) x level
};

class SubtractiveEnvelope {
public:
    // Counters, sweep and level back to 0, filter state cleared.
    void start();
    // Starts the release unless it has already started (with a length of 0 nothing happens).
    void release(std::uint32_t releaseFrames);
    // Sweeps the cutoff and filters x (filter mode 0 returns x and computes nothing).
    float filter(float x, const SubtractiveSettings& s, const SynthEnvironment& env);
    // Applies the amplitude envelope to y. False when the voice has just ended: the frame
    // then adds nothing and the voice stops.
    bool shape(float& y, const SubtractiveSettings& s, ReleaseRamp ramp);
    void advanceSweep(const SubtractiveSettings& s) { sweepPosition_ += s.sweepRate; }

private:
    float sweepPosition_ = 0.0f;
    float level_ = 0.0f;
    std::uint32_t attack_ = 0;
    std::uint32_t decay_ = 0;
    std::uint32_t hold_ = 0;
    std::uint32_t release_ = 0;
    StateVariableFilter filter_;
};

// The sweep rate for a time byte (time / 256 seconds), infinite for 0: the sweep then acts on
// the first frame of a note only.
float sweepRateFor(int timeByte);

// Note handling of column c with voices 2c (armed a) and 2c + 1 (armed b). `start(v)` starts
// the note on voice v; `release(v)` releases voice v. A pending note-off stays pending and is
// applied again at every later row; a note is consumed.
template <typename Start, typename Release>
void pairColumnNote(std::uint8_t& pending, int column, const bool* armed, Start start, Release release) {
    const int a = 2 * column;
    const int b = a + 1;
    if (pending == 0) return;
    if (pending == 0xFF) {
        if (armed[a]) release(a);
        if (armed[b]) release(b);
        return;
    }
    if (armed[a]) {
        release(a);
        start(b, pending);
    } else if (!armed[b]) {
        start(a, pending);
    } else {
        start(a, pending);
        release(b);
    }
    pending = 0;
}

}  // namespace vexa::synth
