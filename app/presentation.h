#pragma once
// The presentation on this machine: an SDL window with the OpenGL device, the start-up
// build and frame composition, and the music through SDL audio, or through the null output
// (silent, on a clock of its own) when no sound device opens.
#include <csignal>
#include <memory>
#include <string>

#include "app/demo_driver.h"
#include "app/frame_stats.h"
#include "app/live_files.h"
#include "app/resolution_governor.h"
#include "app/setup_options.h"
#include "app/stats_overlay.h"
#include "app/stats_text.h"
#include "audio/audio_output.h"
#include "app/window_events.h"
#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"

namespace vexa {

class Presentation final : public DemoSystem, private LiveTarget {
public:
    // `chosen` are the settings the setup step returns; `live` the files loaded at start.
    Presentation(const StartupSettings& chosen, const PlayerOptions& options, LiveFiles& live)
        : chosen_(chosen), options_(options), live_(live) {}
    ~Presentation() override;

    bool showSetup(StartupSettings& settings) override;
    bool createDevice(const StartupSettings& settings) override;
    void reportDeviceError() override;
    void destroyDevice() override;
    void build(RenderSize renderSize) override;
    void startMusic() override;
    bool quitRequested() override {
        return startFailed_ || device_.quitRequested() || (stopSignal_ && *stopSignal_ != 0);
    }
    // Also quits once `signal` is not 0 (set by a signal handler).
    void quitOnSignal(const volatile std::sig_atomic_t& signal) { stopSignal_ = &signal; }
    std::uint32_t musicTime() override { return audio_ ? audio_->musicTime() : 0; }
    void composeFrame(std::uint32_t t) override;
    void present() override;
    void releasePipelineStates() override { objects_->releasePipelineStates(); }
    void stopMusic() override;
    void releaseAll() override {
        messages_.reset();  // made last, released first
        overlay_.reset();
        objects_->releaseAll();
    }

    Control nextControl() override;
    void seekMusic(std::uint32_t ms) override {
        if (audio_) audio_->seek(ms);
    }
    void seekMusicBy(std::int32_t ms, std::uint32_t limitMs) override {
        if (audio_) audio_->seekBy(ms, limitMs);
    }
    void pauseMusic(bool paused) override;
    void loopMusic(std::uint32_t startMs, std::uint32_t endMs) override;
    void toggleStats() override { showStats_ = !showStats_; }
    void waitForInput(std::uint32_t ms) override;
    // Also when a saved file changed what is shown: a paused picture is drawn again with it.
    bool repaintNeeded() override {
        const bool saved = live_.poll(*this);
        return (device_.gpu() != nullptr && device_.gpu()->takeRepaintRequest()) || saved;
    }
    const Timeline& timeline() override { return live_.timeline(); }

    bool deviceFailed() const { return deviceFailed_; }
    // A program from --programs did not compile at start without --watch (reported).
    bool startFailed() const { return startFailed_; }
    // One line on the frames of the run (after it), or nothing when none was presented.
    void printSummary() const;

private:
    StartupSettings chosen_;
    PlayerOptions options_;
    const volatile std::sig_atomic_t* stopSignal_ = nullptr;
    GraphicsDevice device_;
    std::string error_;
    bool deviceFailed_ = false;
    std::unique_ptr<StartupBuild> objects_;
    WindowEventsBetweenPasses windowEvents_{device_};
    std::unique_ptr<FrameComposition> composition_;
    platform::SteadyTimeSource time_;
    std::unique_ptr<audio::AudioOutput> audio_;

    void drawStats(std::uint32_t t);
    void songSaved(std::vector<std::uint8_t> blob) override;
    bool programSaved(shaders::Program program, std::string_view text, std::string& messages,
                      std::vector<std::string>& dropped) override;
    LiveFiles& live_;
    bool startFailed_ = false;
    std::unique_ptr<StatsOverlay> messages_;  // what the watched files say, at the bottom

    // Keeping up: the frame times, the internal resolution they call for, the overlay.
    FrameStats stats_;
    ResolutionGovernor governor_{0.0, true};
    std::unique_ptr<StatsOverlay> overlay_;
    bool showStats_ = false;
    bool paused_ = false;
    std::uint32_t loopStart_ = 0, loopEnd_ = 0;
    double framesAtStep_[ResolutionGovernor::stepCount] = {};
    double statsUpdated_ = -1.0;
    double waitedSeconds_ = 0.0;  // spent waiting while paused: not part of any frame
    StatsLines statsLines_ = {};
};

}  // namespace vexa
