#pragma once
// The resonant state-variable filter used wherever the synthesizer filters.
namespace vexa::synth {

class StateVariableFilter {
public:
    // cutoff in Hz, resonance 0..1.
    void setup(float cutoff, float resonance);
    // mode 0 returns x unchanged; 1 low-pass, 2 high-pass, 3 band-pass, 4 notch.
    // Other modes run the filter and return 0.
    float process(float x, int mode);
    void reset() { low = high = band = 0.0f; }

    float f = 0.0f;  // frequency coefficient
    float q = 0.0f;  // damping coefficient
    float low = 0.0f;
    float high = 0.0f;
    float band = 0.0f;
    float notch = 0.0f;
};

}  // namespace vexa::synth
