#pragma once
// An instrument played from live MIDI over (or without) the song in vexa-song play: a
// LiveDevice on the sound thread, its rows starting with the stream's, its output added to
// the song's 16-bit frames.
#include <cstdint>
#include <memory>
#include <vector>

#include "live/live_device.h"
#include "tools/vexa-song/midi_input.h"

namespace vexa::tools::song {

class LiveInstrument {
public:
    LiveInstrument(std::unique_ptr<live::LiveDevice> device, MidiInput& input);
    // On the sound thread: renders `frames` frames and adds them to `pcm` (interleaved).
    void mixInto(std::int16_t* pcm, int frames);

private:
    std::unique_ptr<live::LiveDevice> device_;
    MidiInput& input_;
    std::vector<float> left_, right_, interleaved_;
};

}  // namespace vexa::tools::song
