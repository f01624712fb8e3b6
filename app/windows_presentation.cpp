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
    composition_.reset();
    // The scenes and title cards outlive the device; their GPU objects go with it.
    device_.destroy();
    platform::releaseAuxiliaryDevice();
}

void WindowsPresentation::build(RenderSize renderSize) {
    objects_ = std::make_unique<StartupBuild>(device_);
    objects_->build(renderSize);
    endMeshGeneration();
    composition_ = std::make_unique<FrameComposition>(*objects_);
    composition_->setPassObserver(&windowEvents_);
    composition_->warmUp();
}

void WindowsPresentation::startMusic() {
    // The stream buffer cooperates with the foreground window, which is the presentation's.
    std::string why;
    auto buffer = platform::DirectSoundStreamBuffer::open(nullptr, &why);
    withSound_ = buffer != nullptr;
    audio_ = std::make_unique<audio::AudioOutput>(std::move(buffer), time_);
    audio_->startMusic(data::compiledSong(), platform::defaultSampleServices());
}

std::uint32_t WindowsPresentation::musicTime() { return audio_ ? audio_->musicTime() : 0; }

void WindowsPresentation::composeFrame(std::uint32_t t) {
    composition_->compose(t);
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

void WindowsPresentation::releaseAll() { objects_->releaseAll(); }

Control WindowsPresentation::nextControl() {
    return device_.gpu() != nullptr ? controlFor(device_.gpu()->nextKeyPress()) : Control::None;
}

}  // namespace vexa
