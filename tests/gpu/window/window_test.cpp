/*
 * Opens a small real window and runs three frames of pump, clear, bind and present, then checks
 * that nothing asked the program to quit.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "gpu/graphics_device.h"
#include "platform/graphics/gpu_device_factory.h"

namespace vexa::test {
namespace {

// Runs only with a display (for example under xvfb-run); headless machines skip it.
TEST(WindowDevice, PresentsAndPumpsWithoutAQuitRequest) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    std::string error;
    platform::WindowDesc desc;
    desc.width = 64;
    desc.height = 32;
    desc.title = "vexa window test";
    GraphicsDevice device;
    // A display alone does not guarantee a working graphics device, so a failed create skips the
    // test and reports the cause instead of failing.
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
