#pragma once
// A target of a fixed size and nothing else, for rendering a tree without a GPU (tools and
// tests): the camera takes its aspect ratio from it.
#include <cstdint>

#include "gpu/texture.h"

namespace vexa {

class SizedTarget final : public ComputeTarget {
public:
    SizedTarget(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    std::uint32_t depth() const override { return 1; }

private:
    std::uint32_t width_, height_;
};

}  // namespace vexa
