#include "app/windows_presentation.h"

#include "data/compiled_song.h"
#include "platform/acm/windows_sample_services.h"
#include "platform/dsound/directsound_stream_buffer.h"
#include "platform/gdi/auxiliary_device.h"
#include "platform/win32/setup_dialog.h"
#include "platform/win32/startup_error.h"
#include "platform/win32/win32_window.h"
#include "platform/text/text_backend.h"

namespace vexa {

namespace {

// After the scenes are built no text mesh is made again, so the auxiliary device goes.
void endMeshGeneration() {
    platform::platformTextBackend().endMeshGeneration();
    platform::releaseAuxiliaryDevice();
}

}  // namespace

WindowsPresentation::~WindowsPresentation() {
    // A run that ended early still stops the music before the device goes.
    stopMusic();
    messages_.reset();
    composition_.reset();
    objects_.reset();
    device_.destroy();
    platform::releaseAuxiliaryDevice();
}

bool WindowsPresentation::showSetup(StartupSettings& settings) {
    StartupSettings dialogSettings = settings;
    const bool run = platform::SetupDialog().show(instance_, dialogSettings);
    if (!run) return false;
    settings = dialogSettings;
    return true;
}

bool WindowsPresentation::createDevice(const StartupSettings& settings) {
    // The Direct3D 9 device of the text meshes comes before the window; should it fail here,
    // the text backend tries again on first use.
    platform::createAuxiliaryDevice();
    device_.create(settings.windowDesc(platform::kDefaultWindowTitle), error_);
    deviceFailed_ = device_.gpu() == nullptr;
    return !deviceFailed_;
}

void WindowsPresentation::reportDeviceError() { platform::showStartupError(); }

void WindowsPresentation::destroyDevice() {
    messages_.reset();
    composition_.reset();
    // The scenes and title cards outlive the device; their GPU objects go with it.
    device_.destroy();
    platform::releaseAuxiliaryDevice();
}

void WindowsPresentation::build(RenderSize renderSize) {
    objects_ = std::make_unique<StartupBuild>(device_);
    if (live_ != nullptr)
        for (const shaders::ProgramRow& row : shaders::programs())
            objects_->programTexts[shaders::index(row.id)] = live_->programs().text(row.id);
    objects_->build(renderSize);
    endMeshGeneration();
    composition_ = std::make_unique<FrameComposition>(*objects_);
    composition_->setPassObserver(&windowEvents_);
    composition_->warmUp();
    if (live_ != nullptr) {
        // A program that does not compile draws as compiled in, its message on the picture.
        for (const StartupBuild::ProgramFailure& failure : objects_->programFailures)
            live_->programFailed(failure.program, failure.log);
        composition_->setTimeline(live_->timeline());
        std::string error;
        if (!live_->watch(error)) live_->showNotice(error + "; the files are not reloaded");
        messages_ = std::make_unique<StatsOverlay>(*objects_, device_.width() >= 1200 ? 2 : 1,
                                                   LiveFiles::maxMessageLines, StatsOverlay::Corner::BottomLeft);
    }
}

void WindowsPresentation::startMusic() {
    // The stream buffer cooperates with the foreground window, which is the presentation's.
    std::string why;
    auto buffer = platform::DirectSoundStreamBuffer::open(nullptr, &why);
    withSound_ = buffer != nullptr;
    audio_ = std::make_unique<audio::AudioOutput>(std::move(buffer), time_);
    if (live_ != nullptr && live_->hasSong())
        audio_->startMusic(live_->song(), platform::defaultSampleServices());
    else
        audio_->startMusic(data::compiledSong(), platform::defaultSampleServices());
}

std::uint32_t WindowsPresentation::musicTime() { return audio_ ? audio_->musicTime() : 0; }

void WindowsPresentation::composeFrame(std::uint32_t t) {
    if (live_ != nullptr) {
        live_->poll(*this);  // saved files take effect between two frames
        if (audio_) audio_->songChanged();
    }
    composition_->compose(t);
    int count = 0;
    const char* const* lines = live_ != nullptr ? live_->messageLines(count) : nullptr;
    if (messages_ && count > 0) messages_->draw(lines, count);
}

void WindowsPresentation::songSaved(std::vector<std::uint8_t> blob) {
    if (audio_) audio_->replaceSong(blob, platform::defaultSampleServices());
}

bool WindowsPresentation::programSaved(shaders::Program program, std::string_view text, std::string& messages,
                                       std::vector<std::string>& dropped) {
    return objects_->replaceProgram(program, text, messages, dropped);
}

void WindowsPresentation::present() { device_.present(); }

void WindowsPresentation::releasePipelineStates() {
    quitByWindow_ = device_.quitRequested();
    objects_->releasePipelineStates();
}

void WindowsPresentation::stopMusic() {
    if (!audio_) return;
    audio_->stopMusic();
    audio_.reset();  // releases the DirectSound buffers
}

void WindowsPresentation::releaseAll() {
    messages_.reset();
    objects_->releaseAll();
}

Control WindowsPresentation::nextControl() {
    return device_.gpu() != nullptr ? controlFor(device_.gpu()->nextKeyPress()) : Control::None;
}

}  // namespace vexa
