#include "synth/device_factory.h"

#include "synth/devices/chorus.h"
#include "synth/devices/comb_filter.h"
#include "synth/devices/comb_reverb.h"
#include "synth/devices/delay_effects.h"
#include "synth/devices/distortion.h"
#include "synth/devices/filter_devices.h"
#include "synth/devices/granular_sampler.h"
#include "synth/devices/mono_synth.h"
#include "synth/devices/percussion_synth.h"
#include "synth/devices/poly_synth.h"
#include "synth/devices/reverb.h"
#include "synth/devices/sample_kit.h"
#include "synth/devices/saw_synth.h"
#include "synth/devices/stutter.h"
#include "synth/devices/unison_synth.h"

namespace vexa::synth {

std::unique_ptr<Device> createDevice(const DeviceInit& init) {
    switch (init.type) {
        case 1: return makePercussionSynth(init);
        case 2: return makeClipper(init);
        case 3: return makeMonoSynth(init);
        case 4: return makeResonantFilter(init);
        case 5: return makeEcho(init);
        case 6: return makeCompressor(init);
        case 7: return makePolySynth(init);
        case 8: return makeModulatedDelay(init);
        case 9: return makeEqualizer(init);
        case 15: return makeWavefolder(init);
        case 16: return makeCombReverb(init);
        case 17: return makeSawSynth(init);
        case 18: return makeSampleKit(init);
        case 19: return makeStutter(init);
        case 20: return makeUnisonSynth(init);
        case 21: return makeGranularSampler(init);
        case 22: return makeReverb(init);
        case 23: return makeBankGranularSampler(init);
        case 24: return makeChorus(init);
        case 25: return makeCombFilter(init);
        default: return nullptr;
    }
}

}  // namespace vexa::synth
