/*
 * Cuts a song into blocks that end at row ends, converts them to 16-bit and hands them out in
 * pieces of whatever size `read` asks for. When the current block is used up, `read` renders the
 * next one, and at a row start an offered renderer may replace the playing one. Renderers cross
 * between threads through two atomic pointer slots, with `offerState_` saying whose turn it is.
 * Row starts go into a ring that other threads search to find the row of a streamed frame.
 */
#include "audio/song_stream.h"

#include <algorithm>
#include <cstring>

#include "audio/sample_conversion.h"
#include "synth/audio_format.h"
#include "synth/offline_render.h"
#include "synth/song_timing.h"

namespace vexa::audio {

namespace {
constexpr std::int64_t kFrameOffset = std::int64_t{1} << 39;  // lets negative stream frames pack
// Frame and row share one word, so a reader can't pair the frame of one row start with the row of
// another.
constexpr std::uint64_t pack(std::int64_t frame, int row) {
    return (static_cast<std::uint64_t>(frame + kFrameOffset) << 24) | (static_cast<std::uint32_t>(row) & 0xFFFFFFu);
}
constexpr std::int64_t frameOf(std::uint64_t packed) { return static_cast<std::int64_t>(packed >> 24) - kFrameOffset; }
constexpr int rowOf(std::uint64_t packed) { return static_cast<int>(packed & 0xFFFFFFu); }
}  // namespace

// The buffers are sized from the clamped `blockFrames_`, which is declared before them and so
// initialized first.
SongStream::SongStream(int blockFrames)
    : blockFrames_(std::clamp(blockFrames, 1, synth::kMaxBlockFrames)),
      scratch_(2 * static_cast<std::size_t>(blockFrames_)),
      pcm_(2 * static_cast<std::size_t>(blockFrames_)) {}

SongStream::~SongStream() {
    // A renderer still lying in either slot has no other owner.
    delete offered_.exchange(nullptr);
    delete returned_.exchange(nullptr);
}

void SongStream::start(std::unique_ptr<synth::SongRenderer> renderer, std::int64_t skipFrames) {
    renderer_ = std::move(renderer);
    renderer_->allocateBuffers();
    renderer_->setThreads(1);  // the stream renders on the audio thread: it waits for no helper
    skip_ = std::max<std::int64_t>(skipFrames, 0);
    pcmOffset_ = pcmFrames_ = 0;
    // Starting below zero makes the first frame handed out frame 0: with 1000 to skip and a first
    // block of 600, the blocks start at -1000 and -400, and streaming begins 400 frames into the
    // second.
    blockStart_ = -skip_;
    streamed_.store(0, std::memory_order_release);
    rowStartCount_.store(0, std::memory_order_release);
    renderRow_.store(renderer_->rowCounter(), std::memory_order_release);
}

void SongStream::read(std::int16_t* out, int frames) {
    while (frames > 0) {
        if (pcmOffset_ == pcmFrames_) renderNextBlock();
        const int n = std::min(frames, pcmFrames_ - pcmOffset_);
        std::memcpy(out, pcm_.data() + 2 * static_cast<std::size_t>(pcmOffset_), 2 * sizeof(std::int16_t) * n);
        out += 2 * n;
        frames -= n;
        pcmOffset_ += n;
        streamed_.fetch_add(n, std::memory_order_acq_rel);
    }
}

void SongStream::renderNextBlock() {
    for (;;) {
        // Adds the length of the finished block, so this has to come before `pcmFrames_` is
        // cleared.
        blockStart_ += pcmFrames_;
        pcmOffset_ = pcmFrames_ = 0;
        if (renderer_->samplesLeftInRow() <= 0) {
            // Done before `advanceRow`, while the playing renderer's counter still stands at the
            // row start that the offered one is compared with.
            changeOverIfOffered();
            renderer_->advanceRow();
            renderRow_.store(renderer_->rowCounter(), std::memory_order_release);
            const std::uint32_t k = rowStartCount_.load(std::memory_order_relaxed);
            // The counter is already 1 in the first row, so one less gives the zero-based row. The
            // entry is written before the count that makes it visible.
            rowStarts_[k % kHistory].store(pack(blockStart_, renderer_->rowCounter() - 1), std::memory_order_release);
            rowStartCount_.store(k + 1, std::memory_order_release);
        }
        const int n = std::min(renderer_->samplesLeftInRow(), blockFrames_);
        renderer_->renderBlock(scratch_.data(), n);
        renderer_->consumeFrames(n);
        convertToPcm16(scratch_.data(), pcm_.data(), 2 * n, renderer_->masterVolume());
        pcmFrames_ = n;
        // A block skipped to its very end also goes round again, so on return there is at least
        // one frame to read.
        if (skip_ < n) {
            pcmOffset_ = static_cast<int>(skip_);
            skip_ = 0;
            return;
        }
        skip_ -= n;
    }
}

void SongStream::changeOverIfOffered() {
    synth::SongRenderer* next = offered_.load(std::memory_order_acquire);
    if (!next) return;
    // With the stream at row 10, an offer at row 12 stays in its slot for two more rows, while one
    // at row 8 is refused below.
    if (next->rowCounter() > renderer_->rowCounter()) return;  // not there yet
    offered_.store(nullptr, std::memory_order_release);
    if (next->rowCounter() < renderer_->rowCounter()) {
        returned_.store(next, std::memory_order_release);
        offerState_.store(OfferState::refused, std::memory_order_release);
        return;
    }
    // The old renderer is passed back rather than deleted here, which keeps freeing memory off the
    // audio thread. The state is stored last, so `takeBack` finds the pointer in place.
    returned_.store(renderer_.release(), std::memory_order_release);
    renderer_.reset(next);
    changes_.fetch_add(1, std::memory_order_acq_rel);
    offerState_.store(OfferState::taken, std::memory_order_release);
}

bool SongStream::offer(std::unique_ptr<synth::SongRenderer> renderer) {
    if (offerState_.load(std::memory_order_acquire) != OfferState::none) return false;
    renderer->allocateBuffers();
    renderer->setThreads(1);
    // Set before the pointer is published; the other way round, this store could overwrite a
    // `taken` or `refused` from the stream.
    offerState_.store(OfferState::waiting, std::memory_order_release);
    offered_.store(renderer.release(), std::memory_order_release);
    return true;
}

std::unique_ptr<synth::SongRenderer> SongStream::takeBack() {
    const OfferState state = offerState_.load(std::memory_order_acquire);
    if (state != OfferState::taken && state != OfferState::refused) return nullptr;
    std::unique_ptr<synth::SongRenderer> back(returned_.exchange(nullptr, std::memory_order_acq_rel));
    // Reopened for offers after `returned_` has been emptied, so a later change can't overwrite a
    // renderer not yet collected.
    offerState_.store(OfferState::none, std::memory_order_release);
    return back;
}

int SongStream::rowAtStreamFrame(std::int64_t frame) const {
    const std::uint32_t count = rowStartCount_.load(std::memory_order_acquire);
    // Searches from the newest entry back through at most 512: with 600 row starts recorded,
    // numbers 599 down to 88. A frame before the oldest of these gives -1.
    const std::uint32_t oldest = count > kHistory ? count - kHistory : 0;
    for (std::uint32_t k = count; k > oldest; --k) {
        const std::uint64_t entry = rowStarts_[(k - 1) % kHistory].load(std::memory_order_acquire);
        if (frameOf(entry) <= frame) return rowOf(entry);
    }
    return -1;
}

bool renderForwardTo(synth::SongRenderer& renderer, std::uint32_t row, const std::atomic<bool>* cancel,
                     int blockFrames) {
    const synth::Song& song = renderer.song();
    const std::uint32_t from = static_cast<std::uint32_t>(std::max(renderer.rowCounter(), 0));
    if (row <= from) return true;
    // Going from row 8 to row 12 renders the frames of rows 8 to 11. The sound is thrown away, but
    // rendering it brings the renderer's state to where an uninterrupted run would have it.
    std::int64_t frames = synth::framesForRows(song, row) - synth::framesForRows(song, from);
    synth::OfflineRender offline(renderer, blockFrames);
    const auto discard = [](const float*, int, std::uint8_t) {};
    while (frames > 0) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return false;
        frames -= offline.renderBlock(frames, discard);
    }
    return true;
}

}  // namespace vexa::audio
