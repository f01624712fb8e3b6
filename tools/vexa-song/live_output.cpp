#include "tools/vexa-song/live_output.h"

#include <chrono>

namespace vexa::tools::song {

LiveOutput::LiveOutput(std::unique_ptr<platform::StreamBuffer> buffer, audio::SongStream& stream)
    : buffer_(std::move(buffer)),
      stream_(stream),
      scratch_(2 * static_cast<std::size_t>(platform::kStreamFrames / 2)) {}

LiveOutput::~LiveOutput() { stop(); }

bool LiveOutput::start() {
    platform::LockedRegion region;
    if (buffer_->lock(0, platform::kStreamBytes, region)) {  // a buffer of silence first
        std::fill_n(static_cast<std::uint8_t*>(region.first), region.firstBytes, 0);
        buffer_->unlock(region);
    }
    if (!buffer_->play()) return false;
    running_ = true;
    thread_ = std::thread([this] {
        while (running_) {
            pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    return true;
}

void LiveOutput::stop() {
    running_ = false;
    if (thread_.joinable()) {
        thread_.join();
        buffer_->stop();
    }
}

// Frames the play cursor has moved past the write position; more than half the buffer
// counts as nothing to do, as on the presentation's render thread.
int LiveOutput::freeFrames() {
    const int play = static_cast<int>(buffer_->playCursor() / platform::kBytesPerFrame);
    const int d = (play - writePosition_ + platform::kStreamFrames) % platform::kStreamFrames;
    return d <= platform::kStreamFrames / 2 ? d : 0;
}

void LiveOutput::pass() {
    const int n = freeFrames();
    if (n == 0) return;
    platform::LockedRegion region;
    if (buffer_->lock(static_cast<std::uint32_t>(writePosition_.load() * platform::kBytesPerFrame),
                      static_cast<std::uint32_t>(n * platform::kBytesPerFrame), region)) {
        read(static_cast<std::int16_t*>(region.first), static_cast<int>(region.firstBytes / platform::kBytesPerFrame));
        if (region.second)
            read(static_cast<std::int16_t*>(region.second),
                 static_cast<int>(region.secondBytes / platform::kBytesPerFrame));
        buffer_->unlock(region);
    } else {
        read(scratch_.data(), n);  // the song goes on even where the buffer refused
    }
    writePosition_.store((writePosition_.load() + n) % platform::kStreamFrames);
    written_ += n;
}

void LiveOutput::read(std::int16_t* frames, int count) {
    stream_.read(frames, count);
    if (mixer_) mixer_(frames, count);
}

std::int64_t LiveOutput::heardFrame() {
    // What is written now is heard once the cursor has gone round the buffer once more.
    return written_.load() + freeFrames() - platform::kStreamFrames;
}

}  // namespace vexa::tools::song
