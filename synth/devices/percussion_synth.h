#pragma once
// Type 1: drum hits from three independently triggered sources, mono on both channels:
// A, a sine with a pitch sweep; B, a blend of noise and a swept sine; C, plain noise.
// Each has its own decay envelope; the pitches are refreshed every 8 frames, counted from
// the start of each block. When B and C both run, C takes its noise value first.
//
// A sweep or decay time of 0 gives an infinite rate: that envelope lasts one frame.
#include <memory>

#include "synth/device.h"
#include "synth/device_columns.h"

namespace vexa::synth {

// Sources a, b and c, then the three hit columns.
#define VEXA_PERCUSSION_COLUMNS(X)                                                                         \
    X(aEnd)                                                                                                \
    X(aBase) X(aSweepTime) X(aSweepShape) X(aDecayTime) X(aDecayShape) X(bFrequency) X(bMix) X(bSweepTime) \
        X(bSweepShape) X(bDecayTime) X(bDecayShape) X(cDecayTime) X(cDecayShape) X(aHit) X(bHit) X(cHit)

class PercussionSynth : public Device {
public:
    enum Column { VEXA_PERCUSSION_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_PERCUSSION_COLUMNS(VEXA_COLUMN_NAME)};
    static constexpr int kControlFrames = 8;

    explicit PercussionSynth(const DeviceInit& init) : Device(init, columnCount) {}
    // 1 when a source was running (its decay position at most 1) at some frame of the block;
    // before the first hit every source counts as running, silently.
    int render(float* buffer, int frames, float scale) override;
    bool drawsShared() const override { return true; }  // the noise reader

private:
    struct Envelope {
        float position = 0.0f;
        float rate = 0.0f;
        bool running() const { return position <= 1.0f; }
    };
    struct Tone {
        float level = 0.0f;
        float phase = 0.0f;
        float frequency = 0.0f;
        Envelope sweep;
        Envelope decay;
    };

    void takeHits();
    float shape(Column column, float position) const;

    Tone a_;
    Tone b_;
    float mix_ = 0.0f;
    float levelC_ = 0.0f;
    Envelope decayC_;
};

std::unique_ptr<Device> makePercussionSynth(const DeviceInit& init);

}  // namespace vexa::synth
