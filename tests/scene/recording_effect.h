#pragma once
// Test doubles for the GPU side of the scene graph: an effect that logs every by-name call
// in order with its values, and a device that logs the draws it is asked for.
#include <cstdint>
#include <string>
#include <vector>

#include "gpu/effect.h"
#include "scene/gpu_bridge.h"

namespace vexa::testing {

struct EffectCall {
    std::string operation;  // "setMatrix", "setFloat4", ..., "apply"
    std::string name;
    std::vector<float> values;
    const Texture* texture = nullptr;
};

class RecordingEffect : public Effect {
public:
    RecordingEffect() : Effect(nullptr) {}
    std::vector<EffectCall> calls;

    void apply() override { calls.push_back({"apply", "", {}, nullptr}); }
    void setTexture(const char* name, const Texture* texture) override { calls.push_back({"setTexture", name, {}, texture}); }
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
    void log(const char* op, const char* name, float v) { calls.push_back({op, name, {v}, nullptr}); }
    void logArray(const char* op, const char* name, const float* v, int n) {
        calls.push_back({op, name, std::vector<float>(v, v + n), nullptr});
    }
};

class RecordingDevice : public GraphicsDevice {
public:
    std::vector<std::uint32_t> indexedDraws;
    void drawMesh(const NodeMesh&, std::uint32_t indexCount, std::uint32_t) override {
        indexedDraws.push_back(indexCount);
    }
};

}  // namespace vexa::testing
