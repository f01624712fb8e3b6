#include "app/presentation.h"

#include <cstdio>

#include "data/compiled_song.h"
#include "platform/audio/null_stream_buffer.h"
#include "platform/graphics/device_factory.h"

#if VEXA_HAVE_SDL_AUDIO
#include "platform/audio/sdl_stream_buffer.h"
#endif

namespace vexa {

namespace {

constexpr const char* windowTitle = "quorvel design - now on directx 11!";

std::unique_ptr<audio::StreamBuffer> openSoundOutput(audio::TimeSource& time) {
    std::string why = "this build has no sound output";
#if VEXA_HAVE_SDL_AUDIO
    if (auto sdl = platform::SdlStreamBuffer::open(&why)) return sdl;
#endif
    std::fprintf(stderr, "vexa: no sound device (%s); the music runs silently\n", why.c_str());
    return std::make_unique<platform::NullStreamBuffer>(time);
}

}  // namespace

Presentation::~Presentation() {
    // A run that ended early still stops the music before the device goes.
    stopMusic();
    composition_.reset();
    objects_.reset();
    device_.destroy();
}

bool Presentation::showSetup(StartupSettings& settings) {
    settings = chosen_;
    return true;
}

bool Presentation::createDevice(const StartupSettings& settings) {
    deviceFailed_ = !device_.create(settings.windowDesc(windowTitle), error_);
    return !deviceFailed_;
}

void Presentation::reportDeviceError() {
    std::fprintf(stderr, "vexa: Error creating Vexa window / D3D11 device! (%s)\n", error_.c_str());
}

void Presentation::destroyDevice() {
    composition_.reset();
    // The scenes and title cards outlive the device; their GPU objects go with it.
    device_.destroy();
}

void Presentation::build(RenderSize renderSize) {
    objects_ = std::make_unique<StartupBuild>(device_);
    objects_->build(renderSize);
    composition_ = std::make_unique<FrameComposition>(*objects_);
}

void Presentation::startMusic() {
    audio_ = std::make_unique<audio::AudioOutput>(openSoundOutput(time_), time_);
    audio_->startMusic(data::compiledSong(), {}, options_.fromMs);
}

Control Presentation::nextControl() {
    return device_.gpu() != nullptr ? controlFor(device_.gpu()->nextKeyPress()) : Control::None;
}

void Presentation::stopMusic() {
    if (!audio_) return;
    audio_->stopMusic();
    audio_.reset();  // closes the sound device
}

}  // namespace vexa
