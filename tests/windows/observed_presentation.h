#pragma once
// vexa.exe's presentation as the unattended run sees it: every step of the driver goes to the
// shipped WindowsPresentation, and the run hears what each step did (the dialog, the device,
// the build, the music, every frame) and steers the clock and the end of the loop. With
// `outputSizeConstant` the compute programs are compiled as output_size_variant.h makes them
// (vexa-verify.exe, for Wine's HLSL compiler).
#include <memory>

#include "app/windows_presentation.h"
#include "tests/windows/output_size_constant_device.h"
#include "tests/windows/unattended_run.h"

namespace vexa {

class ObservedPresentation final : public DemoSystem {
public:
    ObservedPresentation(WindowsPresentation& presentation, UnattendedRun& run, bool outputSizeConstant)
        : presentation_(presentation), run_(run), outputSizeConstant_(outputSizeConstant) {}

    bool showSetup(StartupSettings& settings) override {
        run_.setupShowing();
        const bool run = presentation_.showSetup(settings);
        run_.setupFinished(run, settings.width, settings.height, static_cast<std::int32_t>(settings.windowStyle));
        return run;
    }
    bool createDevice(const StartupSettings& settings) override {
        if (!presentation_.createDevice(settings)) return false;
        GraphicsDevice& device = presentation_.device();
        if (outputSizeConstant_) device.attach(std::make_unique<test::OutputSizeConstantDevice>(device.detach()));
        const RenderSize render = renderSizeFor(settings.width, settings.height);
        run_.deviceCreated(device.width(), device.height(), render.width, render.height);
        return true;
    }
    // A failure the run printed waits for no one in a message box.
    void reportDeviceError() override {
        if (!run_.deviceFailed(presentation_.deviceError().c_str())) presentation_.reportDeviceError();
    }
    void destroyDevice() override { presentation_.destroyDevice(); }
    void build(RenderSize renderSize) override {
        run_.buildStarted();
        presentation_.build(renderSize);
        run_.buildFinished(presentation_.objects());
    }
    void startMusic() override {
        presentation_.startMusic();
        run_.musicStarted(presentation_.withSound());
    }
    bool quitRequested() override { return presentation_.quitRequested() || run_.quitRequested(); }
    std::uint32_t musicTime() override {
        lastTime_ = run_.musicTime(presentation_.musicTime());
        return lastTime_;
    }
    void composeFrame(std::uint32_t t) override {
        presentation_.composeFrame(t);
        run_.frameComposed(presentation_.objects(), t);
    }
    void present() override {
        presentation_.present();
        run_.framePresented(lastTime_);
    }
    void releasePipelineStates() override { presentation_.releasePipelineStates(); }
    void stopMusic() override { presentation_.stopMusic(); }
    void releaseAll() override { presentation_.releaseAll(); }

    Control nextControl() override { return presentation_.nextControl(); }
    void seekMusic(std::uint32_t ms) override { presentation_.seekMusic(ms); }
    void seekMusicBy(std::int32_t ms, std::uint32_t limitMs) override { presentation_.seekMusicBy(ms, limitMs); }
    void pauseMusic(bool paused) override { presentation_.pauseMusic(paused); }
    void loopMusic(std::uint32_t startMs, std::uint32_t endMs) override { presentation_.loopMusic(startMs, endMs); }
    void toggleStats() override { presentation_.toggleStats(); }
    void waitForInput(std::uint32_t ms) override { presentation_.waitForInput(ms); }
    bool repaintNeeded() override { return presentation_.repaintNeeded(); }
    const Timeline& timeline() override { return presentation_.timeline(); }

private:
    WindowsPresentation& presentation_;
    UnattendedRun& run_;
    bool outputSizeConstant_;
    std::uint32_t lastTime_ = 0;
};

}  // namespace vexa
