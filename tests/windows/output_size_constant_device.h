#pragma once
// A device over another that compiles every program as output_size_variant.h makes it (a
// text compiled for another stage still holds its compute entry point), and hands everything
// else on unchanged.
#include <memory>
#include <string>

#include "platform/graphics/null_gpu_device.h"
#include "tests/shaders/output_size_variant.h"

namespace vexa::test {

// Holds the wrapped device, so that it is made before the base that refers to it.
struct OwnedDevice {
    std::unique_ptr<platform::GpuDevice> owned;
};

class OutputSizeConstantDevice final : private OwnedDevice, public platform::NullGpuDevice {
public:
    explicit OutputSizeConstantDevice(std::unique_ptr<platform::GpuDevice> inner)
        : OwnedDevice{std::move(inner)}, NullGpuDevice(*owned) {}

    platform::ShaderHandle compileShader(const platform::ShaderSource& source, platform::ShaderReflection& reflection,
                                         std::string* messages) override {
        if (source.text == nullptr) return NullGpuDevice::compileShader(source, reflection, messages);
        const std::string variant = withOutputSizeConstant(std::string_view(source.text, source.length));
        platform::ShaderSource sized = source;
        sized.text = variant.data();
        sized.length = variant.size();
        return NullGpuDevice::compileShader(sized, reflection, messages);
    }
};

}  // namespace vexa::test
