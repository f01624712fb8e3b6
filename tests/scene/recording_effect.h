#pragma once
// Test doubles for the GPU side of the scene graph: an effect that logs every by-name call
// in order with its values, and a device that logs the draws it is asked for.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpu/effect.h"
#include "gpu/graphics_device.h"
#include "scene/draw_recorder.h"
#include "scene/sized_target.h"

namespace vexa::testing {

struct EffectCall {
    std::string operation;  // "setMatrix", "setFloat4", ..., "apply"
    std::string name;
    std::vector<float> values;
    const ResourceViews* texture = nullptr;
};

class RecordingEffect : public Effect {
public:
    RecordingEffect() : Effect(backendless()) {}
    std::vector<EffectCall> calls;

    void apply() override { calls.push_back({"apply", "", {}, nullptr}); }
    void setTexture(const char* name, const ResourceViews* texture) override {
        calls.push_back({"setTexture", name, {}, texture});
    }
    void setSampler(const char* name, const Sampler*) override { calls.push_back({"setSampler", name, {}, nullptr}); }
    void setBool(const char* name, bool value) override { log("setBool", name, value ? 1.0f : 0.0f); }
    void setFloat(const char* name, float value) override { log("setFloat", name, value); }
    void setFloat2(const char* name, const float* v) override { logArray("setFloat2", name, v, 2); }
    void setFloat3(const char* name, const float* v) override { logArray("setFloat3", name, v, 3); }
    void setFloat4(const char* name, const float* v) override { logArray("setFloat4", name, v, 4); }
    void setMatrix(const char* name, const float* v) override { logArray("setMatrix", name, v, 16); }

    // Every value set under `name`, in order.
    std::vector<std::vector<float>> valuesOf(const std::string& name) const {
        std::vector<std::vector<float>> out;
        for (const EffectCall& c : calls)
            if (c.name == name) out.push_back(c.values);
        return out;
    }
    std::vector<std::string> sequence() const {
        std::vector<std::string> out;
        for (const EffectCall& c : calls) out.push_back(c.name.empty() ? c.operation : c.operation + " " + c.name);
        return out;
    }

private:
    // The effect's programs need a device; they never reach a backend here.
    static GraphicsDevice& backendless() {
        static GraphicsDevice device;
        return device;
    }
    void log(const char* op, const char* name, float v) { calls.push_back({op, name, {v}, nullptr}); }
    void logArray(const char* op, const char* name, const float* v, int n) {
        calls.push_back({op, name, std::vector<float>(v, v + n), nullptr});
    }
};

// A device whose backend records the draws instead of making them.
class RecordingDevice : public GraphicsDevice {
public:
    RecordingDevice() : GraphicsDevice(std::make_unique<DrawRecorder>()) {}
    DrawRecorder& recorder() const { return *static_cast<DrawRecorder*>(gpu()); }
    std::vector<std::uint32_t> indexedDraws() const {
        std::vector<std::uint32_t> counts;
        for (const DrawRecorder::Draw& d : recorder().draws) counts.push_back(d.indexCount);
        return counts;
    }
};

// Meshes keep a reference to the device that created them, so a test whose nodes outlive
// its local variables creates them on this device, which lives until the program ends.
// Each call forgets the draws and the draw callback of earlier tests.
inline RecordingDevice& recordingDevice() {
    static RecordingDevice device;
    device.recorder().draws.clear();
    device.recorder().onDraw = nullptr;
    return device;
}

}  // namespace vexa::testing
