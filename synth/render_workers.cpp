#include "synth/render_workers.h"

#include <chrono>

namespace vexa::synth {

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void Spin::pause() {
    // About a microsecond of pauses, then the processor is offered to other threads: on a
    // busy machine the thread waited for may be the one that is not running.
    if (++rounds_ < 64) {
        for (int i = 0; i < 16; ++i) spinPause();
    } else {
        std::this_thread::yield();
    }
}

RenderWorkers::RenderWorkers(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(stop_); });
}

RenderWorkers::~RenderWorkers() {
    stop_.store(true);
    ticket_.fetch_add(1ull << kGenerationShift);
    ticket_.notify_all();
    for (std::thread& t : workers_) t.join();
}

// Takes and runs items until none is left; returns the last ticket taken. A ticket may come
// from a block published after the caller last looked: its item is as valid as any (the block
// cannot end before it is done). A ticket past the count is a miss and changes nothing.
std::uint64_t RenderWorkers::takeItems() {
    for (;;) {
        const std::uint64_t t = ticket_.fetch_add(1, std::memory_order_acq_rel);
        const int count = static_cast<int>((t >> kCountShift) & 0xFFF);
        const int index = static_cast<int>(t & 0xFFFFFFFFu);
        if (index >= count) return t;
        item_(context_, index);
        completed_.fetch_add(1, std::memory_order_acq_rel);
    }
}

void RenderWorkers::work(const std::atomic<bool>& stop) {
    std::uint64_t seen = ticket_.load(std::memory_order_acquire);
    while (!stop.load(std::memory_order_acquire)) {
        // Wait for a new block: spin about 50 microseconds, then sleep.
        std::uint64_t now = ticket_.load(std::memory_order_acquire);
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while ((now >> kGenerationShift) == (seen >> kGenerationShift)) {
            if (std::chrono::steady_clock::now() > until) {
                sleepers_.fetch_add(1, std::memory_order_acq_rel);
                now = ticket_.load(std::memory_order_acquire);
                if ((now >> kGenerationShift) == (seen >> kGenerationShift))
                    ticket_.wait(now, std::memory_order_acquire);
                sleepers_.fetch_sub(1, std::memory_order_acq_rel);
            } else {
                spinPause();
            }
            now = ticket_.load(std::memory_order_acquire);
        }
        if (stop.load(std::memory_order_acquire)) return;
        seen = takeItems();
    }
}

void RenderWorkers::run(int count, Item item, void* context) {
    if (count <= 0) return;
    item_ = item;
    context_ = context;
    completed_.store(0, std::memory_order_relaxed);
    generation_ = (generation_ + 1) & 0xFFFFF;
    const std::uint64_t t = (generation_ << kGenerationShift) | (static_cast<std::uint64_t>(count) << kCountShift);
    ticket_.store(t, std::memory_order_release);
    if (sleepers_.load(std::memory_order_acquire) > 0) ticket_.notify_all();
    takeItems();
    Spin spin;
    while (completed_.load(std::memory_order_acquire) < count) spin.pause();
}

}  // namespace vexa::synth
