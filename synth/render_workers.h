#pragma once
// A fixed pool of threads that helps the renderer's thread through the items of one block.
// Started once with the renderer; nothing is allocated and no lock is taken per block: the
// caller publishes the block in one atomic word, takes items itself like every worker, and
// spins until all are done. Items are taken in index order, and an item may only wait for
// items before it, so the first unfinished item can always run: no thread waits forever.
//
// Between blocks a worker spins for a short while, then sleeps on the atomic word; the caller
// wakes sleepers with a notify, which never waits for a worker.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace vexa::synth {

class RenderWorkers {
public:
    using Item = void (*)(void* context, int index);

    // `threads` counts the caller: threads - 1 workers are started (none for 1).
    explicit RenderWorkers(int threads);
    RenderWorkers(const RenderWorkers&) = delete;
    RenderWorkers& operator=(const RenderWorkers&) = delete;
    ~RenderWorkers();

    int threads() const { return static_cast<int>(workers_.size()) + 1; }
    // Runs items 0..count-1 (count < 4096) across the pool and the calling thread; returns
    // when every item has finished.
    void run(int count, Item item, void* context);

private:
    // The ticket word: generation (20 bits), item count (12 bits), next item index (32 bits).
    static constexpr int kCountShift = 32;
    static constexpr int kGenerationShift = 44;
    void work(const std::atomic<bool>& stop);
    std::uint64_t takeItems();

    std::atomic<std::uint64_t> ticket_{0};
    std::atomic<int> completed_{0};
    std::atomic<int> sleepers_{0};
    std::atomic<bool> stop_{false};
    Item item_ = nullptr;
    void* context_ = nullptr;
    std::uint64_t generation_ = 0;
    std::vector<std::thread> workers_;
};

// One pause instruction (a hint to the processor that this thread is spinning).
void spinPause();

// Waiting for another thread by spinning, politely: short pauses first, then yielding.
class Spin {
public:
    void pause();

private:
    int rounds_ = 0;
};

}  // namespace vexa::synth
