#pragma once
// A graphics device that draws nothing and records the draw stream: which vertex data each
// draw used and how many indices or vertices it submitted (nothing compiles: programs stay
// empty and accept every call). Tools count and export scenes
// with it, and tests check what a tree draws, without a GPU.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/null_gpu_device.h"

namespace vexa {

class DrawRecorder : public platform::NullGpuDevice {
public:
    struct Draw {
        const void* vertexData;    // the initial data of the bound vertex buffer
        std::uint32_t indexCount;  // 0 for an unindexed draw
        // 0 for an indexed draw, so exactly the count that matches the kind of draw is filled in.
        std::uint32_t vertexCount;
    };
    // In submission order. The recorder only appends, so a caller that records several frames or
    // scenes clears it in between.
    std::vector<Draw> draws;
    // Called after each recorded draw, for callers that pair draws with effect state.
    std::function<void(const Draw&)> onDraw;

    platform::BufferHandle createBuffer(const platform::BufferDesc& desc, const void* initial) override;
    void setVertexBuffer(platform::BufferHandle buffer, std::uint32_t, std::uint32_t) override {
        vertexBuffer_ = buffer;
    }
    void draw(std::uint32_t vertexCount, std::uint32_t firstVertex) override;
    void drawIndexed(std::uint32_t indexCount, std::uint32_t firstIndex, std::int32_t baseVertex) override;

private:
    struct Buffer {
        const void* initial;
        std::uint32_t byteWidth;
    };
    void record(const Draw& draw);

    std::vector<Buffer> buffers_;  // by handle value - 1
    // Persists across draws, as a binding on a real device does.
    platform::BufferHandle vertexBuffer_;
};

}  // namespace vexa
