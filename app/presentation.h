#pragma once
// The presentation on this machine: an SDL window with the OpenGL device, the start-up
// build and frame composition, and the music through SDL audio, or through the null output
// (silent, on a clock of its own) when no sound device opens.
#include <memory>
#include <string>

#include "app/demo_driver.h"
#include "audio/audio_output.h"
#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"

namespace vexa {

class Presentation final : public DemoSystem {
public:
    // `chosen` are the settings the setup step returns.
    explicit Presentation(const StartupSettings& chosen) : chosen_(chosen) {}
    ~Presentation() override;

    bool showSetup(StartupSettings& settings) override;
    bool createDevice(const StartupSettings& settings) override;
    void reportDeviceError() override;
    void destroyDevice() override;
    void build(RenderSize renderSize) override;
    void startMusic() override;
    bool quitRequested() override { return device_.quitRequested(); }
    std::uint32_t musicTime() override { return audio_ ? audio_->musicTime() : 0; }
    void composeFrame(std::uint32_t t) override { composition_->compose(t); }
    void present() override { device_.present(); }
    void releasePipelineStates() override { objects_->releasePipelineStates(); }
    void stopMusic() override;
    void releaseAll() override { objects_->releaseAll(); }

    bool deviceFailed() const { return deviceFailed_; }

private:
    StartupSettings chosen_;
    GraphicsDevice device_;
    std::string error_;
    bool deviceFailed_ = false;
    std::unique_ptr<StartupBuild> objects_;
    std::unique_ptr<FrameComposition> composition_;
    audio::SteadyTimeSource time_;
    std::unique_ptr<audio::AudioOutput> audio_;
};

}  // namespace vexa
