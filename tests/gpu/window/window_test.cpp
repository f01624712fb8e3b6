#include <gtest/gtest.h>

#include <cstdlib>

#include "gpu/graphics_device.h"
#include "platform/graphics/device_factory.h"

namespace vexa::test {
namespace {

// Runs only with a display (for example under xvfb-run); headless machines skip it.
TEST(WindowDevice, PresentsAndPumpsWithoutAQuitRequest) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    std::string error;
    platform::WindowDesc desc;
    desc.width = 64;
    desc.height = 32;
    desc.title = "vexa window test";
    GraphicsDevice device;
    if (!device.create(desc, error)) GTEST_SKIP() << "no window device: " << error;
    EXPECT_EQ(device.width(), 64u);
    EXPECT_EQ(device.height(), 32u);
    const float red[4] = {1, 0, 0, 1};
    for (int frame = 0; frame < 3; ++frame) {
        device.pumpMessage();
        device.clearBackBuffer(red);
        device.bindBackBuffer();
        device.present();
    }
    EXPECT_FALSE(device.quitRequested());
}

}  // namespace
}  // namespace vexa::test

// Under LeakSanitizer, the X11, D-Bus and GL driver libraries that SDL loads keep a few
// allocations until exit, some in libraries already unloaded, which no suppression can
// name. Leak checking of this program's own code is done by the headless test binary.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
