#pragma once
// The fixed audio format of the synthesizer: 44100 Hz stereo, interleaved floats.
namespace vexa::synth {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kMaxBlockFrames = 44100;   // a block never exceeds half the two-second stream buffer
constexpr int kDelayLineFrames = 88200;  // the two-second delay lines of the effects
constexpr int kMaxNoteColumns = 10;
constexpr int kMaxVoices = 20;
constexpr int kSamplesPerMinute = 2646000;  // 60 s x 44100 Hz

// samplesPerRow from the two tempo bytes. A zero byte would divide by zero; the product is
// taken as at least 1, which gives a (very long) finite row instead.
inline int samplesPerRowFor(int tempo, int rowsPerBeat) {
    const int product = tempo * rowsPerBeat;
    return kSamplesPerMinute / (product < 1 ? 1 : product);
}

}  // namespace vexa::synth
