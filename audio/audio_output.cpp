#include "audio/audio_output.h"

#include <chrono>
#include <cstring>

#include "audio/sample_conversion.h"
#include "synth/audio_format.h"

namespace vexa::audio {

std::int64_t SteadyTimeSource::counter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::uint32_t PlaybackClock::musicTime(std::int64_t audioFrames) {
    double audioMs = static_cast<double>(audioFrames) / static_cast<double>(44.1f);
    if (audioMs < 0) audioMs = 0;
    const std::int64_t audio = static_cast<std::int64_t>(audioMs);
    if (audio == 0) return 0;
    const std::int64_t now = time_.counter();
    seconds_ += static_cast<double>(now - previous_) / static_cast<double>(time_.frequency());
    previous_ = now;
    std::int64_t ms = static_cast<std::int64_t>(seconds_ * 1000.0 - 2000.0 + timeCorrection_);
    if (ms < 0) ms = 0;
    if (ms - audio > 500 || audio - ms > 500) timeCorrection_ += static_cast<int>(audio - ms);
    return static_cast<std::uint32_t>(ms);
}

std::uint32_t PlaybackClock::elapsedMs() {
    const std::int64_t now = time_.counter();
    seconds_ += static_cast<double>(now - previous_) / static_cast<double>(time_.frequency());
    previous_ = now;
    return static_cast<std::uint32_t>(seconds_ * 1000.0);
}

AudioOutput::AudioOutput(std::unique_ptr<StreamBuffer> buffer, TimeSource& time)
    : buffer_(std::move(buffer)), time_(time), clock_(time) {}

AudioOutput::~AudioOutput() { stopMusic(); }

bool AudioOutput::startMusic(std::span<const std::uint8_t> song, const synth::SampleServices& services) {
    if (started_) return false;
    synth::SongReadResult result = synth::readSong(song);
    if (!result) return false;
    if (buffer_) {
        LockedRegion region;
        if (buffer_->lock(0, kStreamBytes, region)) {
            std::memset(region.first, 0, region.firstBytes);
            if (region.second) std::memset(region.second, 0, region.secondBytes);
            buffer_->unlock(region);
        }
    }
    scratch_.assign(2 * static_cast<std::size_t>(synth::kMaxBlockFrames), 0.0f);
    renderer_ = std::make_unique<synth::SongRenderer>(std::move(*result.song), services);
    renderer_->allocateBuffers();
    started_ = true;
    stop_ = 0;
    if (buffer_) thread_ = std::thread([this] { threadMain(); });
    clock_.start();
    return true;
}

int AudioOutput::freeFrames(int writePosition) {
    if (!buffer_) return 0;
    const int play = static_cast<int>(buffer_->playCursor() / kBytesPerFrame);
    const int d = (play - writePosition + kStreamFrames) % kStreamFrames;
    return d <= kStreamFrames / 2 ? d : 0;
}

void AudioOutput::renderPass() {
    int n = freeFrames(writePosition_);
    if (renderer_->samplesLeftInRow() < n) n = renderer_->samplesLeftInRow();
    if (n > 0) {
        renderer_->renderBlock(scratch_.data(), n);
        writing_ = true;
        LockedRegion region;
        const int position = writePosition_;
        if (buffer_->lock(static_cast<std::uint32_t>(position * kBytesPerFrame), static_cast<std::uint32_t>(n * kBytesPerFrame),
                          region)) {
            const std::uint8_t volume = renderer_->masterVolume();
            const int firstSamples = static_cast<int>(region.firstBytes / 2);
            convertToPcm16(scratch_.data(), static_cast<std::int16_t*>(region.first), firstSamples, volume);
            if (region.second)
                convertToPcm16(scratch_.data() + firstSamples, static_cast<std::int16_t*>(region.second),
                               static_cast<int>(region.secondBytes / 2), volume);
            buffer_->unlock(region);
        }
        // A block whose lock failed is skipped: the buffer keeps its old content there.
        writePosition_ = (position + n) % kStreamFrames;
        framesWritten_ += n;
        writing_ = false;
    }
    renderer_->consumeFrames(n);
    if (renderer_->samplesLeftInRow() == 0) renderer_->advanceRow();
}

void AudioOutput::threadMain() {
    if (!buffer_->play()) {
        playFailed_ = true;
        stop_ = -1;
        return;
    }
    while (stop_ == 0) {
        renderPass();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    buffer_->stop();
    stop_ = -1;
}

std::uint32_t AudioOutput::musicTime() {
    if (!started_) return 0;
    // Without a sound device nothing is played, so there is no buffer delay either: the
    // clock runs on the time source alone from the start of the music.
    // The same holds when the device refused to play: the pictures still run to their end.
    if (!buffer_ || playFailed_) return clock_.elapsedMs();
    std::int64_t frames = framesWritten_;
    if (!writing_) frames += freeFrames(writePosition_);
    return clock_.musicTime(frames);
}

void AudioOutput::stopMusic() {
    if (!started_) return;
    if (stop_ == 0) stop_ = 1;
    if (thread_.joinable()) thread_.join();
    stop_ = -1;
    started_ = false;
}

}  // namespace vexa::audio
