#include "gpu/effect.h"

namespace vexa {

// Until the shader programs are linked in, an effect is the empty object the failure rules
// describe: it compiles nothing and accepts every call.
Effect::Effect(GraphicsDevice* device) : device_(device) {}

Effect::~Effect() { release(); }

bool Effect::compile(const char*, std::uint32_t, std::uint32_t stageFlags) {
    stageFlags_ = stageFlags;
    return stageFlags == 0;
}

void Effect::apply() {}
void Effect::release() {}
void Effect::setTexture(const char*, const Texture*) {}
void Effect::setSampler(const char*, const Sampler*) {}
void Effect::setBool(const char*, bool) {}
void Effect::setFloat(const char*, float) {}
void Effect::setFloat2(const char*, const float*) {}
void Effect::setFloat3(const char*, const float*) {}
void Effect::setFloat4(const char*, const float*) {}
void Effect::setMatrix(const char*, const float*) {}

}  // namespace vexa
