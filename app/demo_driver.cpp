#include "app/demo_driver.h"

#include "content/timeline.h"

namespace vexa {

int runDemo(DemoSystem& system) {
    StartupSettings settings;  // 1920 x 1080, Fullscreen
    if (!system.showSetup(settings)) return 1;
    if (!system.createDevice(settings)) {
        system.reportDeviceError();
        system.destroyDevice();
        return 1;
    }
    system.build(renderSizeFor(settings.width, settings.height));
    // The clock starts counting only now that loading is over.
    system.startMusic();

    while (!system.quitRequested()) {
        const std::uint32_t t = system.musicTime();
        if (t >= endTime) break;
        system.composeFrame(t);
        system.present();
    }

    system.releasePipelineStates();
    system.stopMusic();
    system.releaseAll();
    system.destroyDevice();
    return 0;
}

}  // namespace vexa
