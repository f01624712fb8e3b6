#pragma once
// The presentation on Windows: the setup dialog, the window with the Direct3D 11 device
// (its failure shown in the start-up error box), the auxiliary Direct3D 9 device for the
// text meshes while the scenes are built, the start-up build and frame composition, and the
// music through DirectSound on the performance counter with the ACM and system sound-bank
// sample services. Without a sound device the music runs silently on the counter alone.
// The checks under Wine (tests/windows) drive it through a DemoSystem of their own that
// wraps this one and reads what it made through the accessors below.
#include <memory>
#include <string>

#include "app/demo_driver.h"
#include "app/live_files.h"
#include "app/stats_overlay.h"
#include "audio/audio_output.h"
#include "app/window_events.h"
#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"
#include "platform/dsound/performance_counter_time_source.h"

namespace vexa {

class WindowsPresentation final : public DemoSystem, private LiveTarget {
public:
    // `instance` is the executable's module handle (HINSTANCE), kept for the dialog; `live`
    // the files given on the command line in place of the compiled-in ones (none: null).
    explicit WindowsPresentation(void* instance, LiveFiles* live = nullptr) : instance_(instance), live_(live) {}
    ~WindowsPresentation() override;

    bool showSetup(StartupSettings& settings) override;
    bool createDevice(const StartupSettings& settings) override;
    void reportDeviceError() override;
    void destroyDevice() override;
    void build(RenderSize renderSize) override;
    void startMusic() override;
    bool quitRequested() override { return device_.quitRequested(); }
    std::uint32_t musicTime() override;
    void composeFrame(std::uint32_t t) override;
    void present() override;
    void releasePipelineStates() override;
    void stopMusic() override;
    void releaseAll() override;

    // The player's keys, as on Linux.
    Control nextControl() override;
    void seekMusic(std::uint32_t ms) override {
        if (audio_) audio_->seek(ms);
    }
    void seekMusicBy(std::int32_t ms, std::uint32_t limitMs) override {
        if (audio_) audio_->seekBy(ms, limitMs);
    }
    void pauseMusic(bool paused) override {
        if (audio_) audio_->setPaused(paused);
    }
    void loopMusic(std::uint32_t startMs, std::uint32_t endMs) override {
        if (audio_) audio_->setLoop(startMs, endMs);
    }
    void waitForInput(std::uint32_t ms) override {
        if (device_.gpu() != nullptr) device_.gpu()->waitForMessage(ms);
    }
    // Also when a saved file changed what is shown: a paused picture is drawn again with it.
    bool repaintNeeded() override {
        const bool saved = live_ != nullptr && live_->poll(*this);
        return (device_.gpu() != nullptr && device_.gpu()->takeRepaintRequest()) || saved;
    }
    const Timeline& timeline() override { return live_ != nullptr ? live_->timeline() : compiledTimeline(); }

    bool deviceFailed() const { return deviceFailed_; }
    const std::string& deviceError() const { return error_; }
    GraphicsDevice& device() { return device_; }
    const StartupBuild& objects() const { return *objects_; }  // after build
    bool withSound() const { return withSound_; }              // after startMusic: a sound device took the music
    // Whether the window asked to quit (Escape or closing), as it stood at shutdown.
    bool quitByWindow() const { return quitByWindow_; }

private:
    void* instance_;
    GraphicsDevice device_;
    std::string error_;
    bool deviceFailed_ = false;
    bool quitByWindow_ = false;
    bool withSound_ = false;
    std::unique_ptr<StartupBuild> objects_;
    WindowEventsBetweenPasses windowEvents_{device_};
    std::unique_ptr<FrameComposition> composition_;
    platform::PerformanceCounterTimeSource time_;
    std::unique_ptr<audio::AudioOutput> audio_;
    LiveFiles* live_;
    std::unique_ptr<StatsOverlay> messages_;  // what the files given say, at the bottom

    void songSaved(std::vector<std::uint8_t> blob) override;
    bool programSaved(shaders::Program program, std::string_view text, std::string& messages,
                      std::vector<std::string>& dropped) override;
};

}  // namespace vexa
