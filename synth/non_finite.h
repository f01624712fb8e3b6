#pragma once
// Keeping every value finite between devices: what the song renderer does around each device.
namespace vexa::synth {

// Replaces every infinity and NaN in `samples` by 0; true when there was one. Finite samples
// are never touched, so songs that stay finite render exactly as before.
bool clearNonFinite(float* samples, int count);

}  // namespace vexa::synth
