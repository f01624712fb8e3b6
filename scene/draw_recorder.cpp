/*
 * Keeps a table of created buffers and turns each draw call into a record naming the bound
 * buffer's initial data.
 */
#include "scene/draw_recorder.h"

namespace vexa {

platform::BufferHandle DrawRecorder::createBuffer(const platform::BufferDesc& desc, const void* initial) {
    buffers_.push_back({initial, desc.byteWidth});
    // The size after the push is the handle: the first buffer gets 1, leaving 0 for "none bound".
    return {static_cast<std::uint32_t>(buffers_.size())};
}

void DrawRecorder::record(const Draw& draw) {
    draws.push_back(draw);
    if (onDraw) onDraw(draw);
}

void DrawRecorder::draw(std::uint32_t vertexCount, std::uint32_t) {
    const std::uint32_t b = vertexBuffer_.value;
    // An unbound or unknown handle records null vertex data.
    record({b && b <= buffers_.size() ? buffers_[b - 1].initial : nullptr, 0, vertexCount});
}

void DrawRecorder::drawIndexed(std::uint32_t indexCount, std::uint32_t, std::int32_t) {
    const std::uint32_t b = vertexBuffer_.value;
    record({b && b <= buffers_.size() ? buffers_[b - 1].initial : nullptr, indexCount, 0});
}

}  // namespace vexa
