#pragma once
// A device that hands everything to a real one except the draws and dispatches, so a
// benchmark can time the layer's own work (name lookups, shadow copies, state calls)
// without the rasteriser's.
#include "platform/graphics/null_gpu_device.h"

namespace vexa::bench {

class DriverlessDevice final : public platform::NullGpuDevice {
public:
    explicit DriverlessDevice(platform::GpuDevice& real) : NullGpuDevice(real) {}

    // Arguments are ignored: a draw of any size costs one virtual call and returns, and the bound
    // targets keep what they held before.
    void draw(std::uint32_t, std::uint32_t) override {}
    void drawIndexed(std::uint32_t, std::uint32_t, std::int32_t) override {}
    void dispatch(std::uint32_t, std::uint32_t, std::uint32_t) override {}
};

}  // namespace vexa::bench
