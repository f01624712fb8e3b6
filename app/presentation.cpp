/*
 * Connects the driver's steps to the window, the sound output, the picture and the live files.
 * build makes the GPU objects first and then the composition and overlays that use them;
 * startMusic creates the audio output, and until then the music controls only note their values.
 * Each frame applies the chosen resolution and any saved files, composes the picture and draws the
 * overlays on top. present then measures the frame and feeds the governor, whose choice the next
 * frame picks up.
 */
#include "app/presentation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "data/compiled_song.h"
#include "platform/audio/null_stream_buffer.h"
#include "platform/graphics/gpu_device_factory.h"

#if VEXA_HAVE_SDL_AUDIO
#include "platform/audio/sdl_stream_buffer.h"
#endif

namespace vexa {

namespace {

constexpr const char* windowTitle = "quorvel design - now on directx 11!";

// Does not fail: when SDL audio is not built in or does not open, a silent buffer takes its place
// and the run goes on. `why` starts with the text for a build without SDL audio and is handed to
// open for its own reason.
std::unique_ptr<platform::StreamBuffer> openSoundOutput(platform::TimeSource& time) {
    std::string why = "this build has no sound output";
#if VEXA_HAVE_SDL_AUDIO
    if (auto sdl = platform::SdlStreamBuffer::open(&why)) return sdl;
#endif
    std::fprintf(stderr, "vexa: no sound device (%s); the music runs silently\n", why.c_str());
    return std::make_unique<platform::NullStreamBuffer>(time);
}

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A case-sensitive search for part of the name, since renderer names usually carry version details
// around it.
bool softwareRenderer(const std::string& name) {
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Basic Render"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

// Fractions are cut off: 1920 x 1080 at 0.75 gives 1440 x 810.
RenderSize scaled(RenderSize size, float scale) {
    return {static_cast<std::uint32_t>(static_cast<float>(size.width) * scale),
            static_cast<std::uint32_t>(static_cast<float>(size.height) * scale)};
}

}  // namespace

// After a full run the driver has already stopped the music and destroyed the device, so this
// repeats those steps; stopMusic returns at once when audio_ is gone. objects_ is released here,
// before the device it was built on.
Presentation::~Presentation() {
    // A run that ended early still stops the music before the device goes.
    stopMusic();
    overlay_.reset();
    messages_.reset();
    composition_.reset();
    objects_.reset();
    device_.destroy();
}

// The choices were made on the command line, so they replace the driver's defaults and there is
// nothing to cancel.
bool Presentation::showSetup(StartupSettings& settings) {
    settings = chosen_;
    return true;
}

// The result is also kept in deviceFailed_, because main takes its exit code from there and not
// from runDemo.
bool Presentation::createDevice(const StartupSettings& settings) {
    deviceFailed_ = !device_.create(settings.windowDesc(windowTitle), error_);
    return !deviceFailed_;
}

void Presentation::reportDeviceError() {
    std::fprintf(stderr, "vexa: cannot open the presentation's window with OpenGL 4.5 (SDL): %s\n", error_.c_str());
}

void Presentation::destroyDevice() {
    overlay_.reset();
    messages_.reset();
    composition_.reset();
    // The scenes and title cards outlive the device; their GPU objects go with it.
    device_.destroy();
}

void Presentation::build(RenderSize renderSize) {
    // The texts have to be in programTexts before objects_->build, which compiles them; the
    // failures it lists are passed to the live files right after.
    objects_ = std::make_unique<StartupBuild>(device_);
    for (const shaders::ProgramRow& row : shaders::programs())
        objects_->programTexts[shaders::index(row.id)] = live_.programs().text(row.id);
    objects_->build(renderSize);
    for (const StartupBuild::ProgramFailure& failure : objects_->programFailures)
        live_.programFailed(failure.program, failure.log);
    // Without --watch a program that does not compile ends the run (it was reported); with
    // it the compiled-in program draws and the message stays on the picture until it compiles.
    startFailed_ = !objects_->programFailures.empty() && !options_.watch;
    composition_ = std::make_unique<FrameComposition>(*objects_);
    composition_->setPassObserver(&windowEvents_);
    composition_->warmUp();
    composition_->setTimeline(live_.timeline());
    std::string watchError;
    // watch can fail only with --watch, and in that case messages_ is created below, so the notice
    // has an overlay to appear on. The run itself goes on.
    if (!live_.watch(watchError)) live_.showNotice(watchError + "; the files are not reloaded");

    const std::string renderer = device_.gpu() != nullptr ? device_.gpu()->rendererName() : std::string();
    const bool software = softwareRenderer(renderer);
    if (software)
        std::fprintf(stderr,
                     "vexa: %s is a software renderer: frames take tens of milliseconds, so motion is not smooth; %s\n",
                     renderer.c_str(),
                     options_.fixedResolution
                         ? "--fixed-resolution keeps the full quality, slower still"
                         : "when frames fall below 24 per second, ambient occlusion takes fewer samples, then "
                           "the picture is rendered at 3/4 or 1/2 of its size and scaled up "
                           "(--fixed-resolution: full quality)");
    // The budget is the display's frame time, but never less than 1/24 s: below film's rate
    // motion stutters, above it a sharp picture is worth more than more frames.
    const std::uint32_t refresh = device_.gpu() != nullptr ? device_.gpu()->refreshRate() : 0;
    // A refresh rate of 0 means unknown and counts as 60 Hz. That gives 16.7 ms, which the next
    // line raises to 41.7 ms (1/24 s); only a display slower than 24 Hz gets a longer budget.
    const double displayFrameMs = 1000.0 / (refresh != 0 ? refresh : 60);
    governor_ = ResolutionGovernor(std::max(displayFrameMs, 1000.0 / 24), options_.fixedResolution);
    overlay_ = std::make_unique<StatsOverlay>(*objects_, device_.width() >= 1200 ? 2 : 1, statsLineCount);
    if (options_.watch || !objects_->programFailures.empty())
        messages_ = std::make_unique<StatsOverlay>(*objects_, device_.width() >= 1200 ? 2 : 1,
                                                   LiveFiles::maxMessageLines, StatsOverlay::Corner::BottomLeft);
    showStats_ = options_.stats;
}

// The order matters: the poll may call back into songSaved and programSaved, so it comes before
// compose, and the message lines are read after it, so a refused save shows in this same frame.
void Presentation::composeFrame(std::uint32_t t) {
    // A change of step makes the targets anew here, between frames, never in a steady run.
    const RenderSize wanted = scaled(objects_->renderSize(), governor_.scale());
    const RenderSize internal = objects_->internalSize();
    if (wanted.width != internal.width || wanted.height != internal.height) objects_->resizeTargets(wanted);
    // Saved files take effect here, between two frames.
    live_.poll(*this);
    if (audio_) audio_->songChanged();
    composition_->setPostQuality(governor_.postQuality());
    composition_->compose(t);
    if (showStats_) drawStats(t);
    int count = 0;
    const char* const* lines = live_.messageLines(count);
    if (messages_ && count > 0) messages_->draw(lines, count);
}

// Before startMusic or after stopMusic there is no audio output, and the blob is dropped.
void Presentation::songSaved(std::vector<std::uint8_t> blob) {
    if (audio_) audio_->replaceSong(blob);
}

bool Presentation::programSaved(shaders::Program program, std::string_view text, std::string& messages,
                                std::vector<std::string>& dropped) {
    return objects_->replaceProgram(program, text, messages, dropped);
}

// The time spent here is added up and taken off the clock in present: fifty waits of 20 ms remove
// a full second that would otherwise look like one very slow frame.
void Presentation::waitForInput(std::uint32_t ms) {
    const double start = nowSeconds();
    if (device_.gpu() != nullptr) device_.gpu()->waitForMessage(ms);
    waitedSeconds_ += nowSeconds() - start;
}

void Presentation::present() {
    device_.present();
    // The frame statistics run on a clock that stops while a paused still waits, so the
    // frame after the pause counts only its own time (and the resolution stays).
    const double frameMs = stats_.presented(nowSeconds() - waitedSeconds_);
    // The first frame has no frame time and is not counted, which matches the frames() - 1 in
    // printSummary. The step is read before frameDone, which may change it, so a frame counts
    // under the step it was drawn at.
    if (stats_.frames() > 1) framesAtStep_[governor_.step()] += 1;
    governor_.frameDone(frameMs);
}

void Presentation::drawStats(std::uint32_t t) {
    // The numbers change four times a second: readable, and the texture is rewritten rarely.
    const double now = nowSeconds();
    // A negative statsUpdated_ means no figures have been formatted yet, so the first call does it
    // at once.
    if (statsUpdated_ < 0 || now - statsUpdated_ >= 0.25) {
        statsUpdated_ = now;
        const RenderSize internal = objects_->internalSize();
        StatsFigures f;
        f.fps = stats_.recentFps();
        f.frameMs = stats_.recentFrameMs();
        f.width = internal.width;
        f.height = internal.height;
        f.step = governor_.stepName();
        f.musicMs = t;
        f.paused = paused_;
        f.loopStartMs = loopStart_;
        f.loopEndMs = loopEnd_;
        if (audio_) {
            const audio::RenderedSong& song = audio_->renderedSong();
            f.rendering = song.ready() < song.length();
            // 10 / 441 is 1000 / 44100 in lowest terms, turning samples at 44100 a second into
            // milliseconds: 88200 gives 2000.
            f.renderedMs = static_cast<std::uint32_t>(song.ready() * 10 / 441);
        }
        // The frame number follows from the music time at 30 frames a second, not from the frames
        // drawn: 1000 ms is frame 30 at whatever rate the picture runs.
        f.frame = frameAt(t);
        if (const TimelineEntry* entry = loopEntryAt(live_.timeline(), t)) {
            // A scene takes precedence over an overlay. An entry with neither is shown as a fade,
            // and its number is then 0.
            f.entryKind = entry->scene != 0 ? "SCENE" : entry->overlay != 0 ? "CARD" : "FADE";
            f.entryNumber = entry->scene != 0 ? entry->scene : entry->overlay;
            f.entryMs = t - entry->start;
        }
        formatStats(f, statsLines_);
    }
    // Drawn each frame, also when the text is up to a quarter second old. The list names four
    // lines; a larger statsLineCount would leave null pointers at its end.
    const char* lines[statsLineCount] = {statsLines_[0], statsLines_[1], statsLines_[2], statsLines_[3]};
    overlay_->draw(lines, statsLineCount);
}

void Presentation::pauseMusic(bool paused) {
    paused_ = paused;
    if (audio_) audio_->setPaused(paused);
}

// The range is kept for the statistics as well. The driver sends 0, 0 to end a loop.
void Presentation::loopMusic(std::uint32_t startMs, std::uint32_t endMs) {
    loopStart_ = startMs;
    loopEnd_ = endMs;
    if (audio_) audio_->setLoop(startMs, endMs);
}

// With fewer than two frames there is no interval to average, and `total` would be zero or below.
// With 101 frames, 75 of them counted at step 0, full quality reads 75%.
void Presentation::printSummary() const {
    if (stats_.frames() < 2) return;
    const double total = static_cast<double>(stats_.frames() - 1);
    std::fprintf(stderr,
                 "vexa: %llu frames in %.1f s: %.1f fps on average (full quality %.0f%%, half the occlusion "
                 "samples %.0f%%, 3/4 size %.0f%%, 1/2 size %.0f%%)\n",
                 static_cast<unsigned long long>(stats_.frames()), stats_.seconds(), stats_.averageFps(),
                 100.0 * framesAtStep_[0] / total, 100.0 * framesAtStep_[1] / total, 100.0 * framesAtStep_[2] / total,
                 100.0 * framesAtStep_[3] / total);
}

// The driver calls this after build, so loading time does not run on the music clock. Both songs
// start at options_.fromMs.
void Presentation::startMusic() {
    audio_ = std::make_unique<audio::AudioOutput>(openSoundOutput(time_), time_);
    if (live_.hasSong())
        audio_->startMusic(live_.song(), {}, options_.fromMs);
    else
        audio_->startMusic(data::compiledSong(), {}, options_.fromMs);
}

// Without a window the answer is None, which ends the driver's loop over the controls.
Control Presentation::nextControl() {
    return device_.gpu() != nullptr ? controlFor(device_.gpu()->nextKeyPress()) : Control::None;
}

// Called by the driver and again by the destructor, so a second call has to do nothing. The music
// is stopped before the output is destroyed.
void Presentation::stopMusic() {
    if (!audio_) return;
    audio_->stopMusic();
    audio_.reset();  // closes the sound device
}

}  // namespace vexa
