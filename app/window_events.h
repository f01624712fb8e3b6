#pragma once
// The presentations' observer of the frame's passes: after every pass it handles the
// window's waiting events, so a key waits one pass, not a whole slow frame, to be seen.
#include "content/frame_composition.h"
#include "gpu/graphics_device.h"

namespace vexa {

class WindowEventsBetweenPasses final : public PassObserver {
public:
    explicit WindowEventsBetweenPasses(GraphicsDevice& device) : device_(device) {}
    void passIssued(const char*) override { device_.pumpMessage(); }

private:
    GraphicsDevice& device_;
};

}  // namespace vexa
