#pragma once
// A block rendered on several threads. The routing is a graph in processing order: a device
// can render once every device before it that routes into it has finished, so independent
// instruments and effect chains run at the same time, and a synthesizer's voices run side by
// side. Each device gathers its own input when it starts (from its sources in processing
// order, each source's connections in list order: the order the one-thread render adds them
// in), so every sum is formed in the same order and the output is the same to the bit.
// Devices that draw from the shared generator or noise reader keep their order with each
// other. A connection into a device that renders earlier in the order is lost there, as in
// the one-thread render, and so is simply not gathered.
//
// Songs whose processing order lists a slot twice, or that route a device into itself, render
// on one thread: there a device's buffer changes while it is routed.
//
// Every item runs in the floating-point mode of the thread that asked for the block (it
// decides whether denormals flush; see synth/float_mode.h). Where a device that sets that
// mode (a reverb) is still to change it, the block renders on one thread, so the devices
// before and after it in the order see the mode they see on one thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/render_workers.h"

namespace vexa::synth {

class SongRenderer;

class BlockPlan {
public:
    // Null when the song must render on one thread.
    static std::unique_ptr<BlockPlan> make(SongRenderer& renderer, int threads);
    BlockPlan(SongRenderer& renderer, int threads);

    int threads() const { return workers_.threads(); }
    // The devices of one block (the buffers are cleared), then the master bus gathered; false
    // (and nothing done) when this block is the one-thread render's to do.
    bool render(int frames);

private:
    enum class Kind : std::uint8_t { whole, gather, part, finish };
    struct Item {
        Kind kind;
        std::int16_t position;
        std::int16_t part;
    };
    struct Inbound {
        int position;    // the source's place in the processing order
        int connection;  // index into the song's connections
    };
    struct Position {
        int slot = 0;
        std::vector<Inbound> inbound;  // sources before this one, in order
        // Per block:
        int parts = 0;
        int chainBefore = -1;  // the previous device that draws from the shared state
        bool rendering = false;
        int routed = 0;
        std::atomic<int> gathered{0};
        std::atomic<int> partsDone{0};
        std::atomic<int> finished{0};
    };

    static void runItem(void* context, int index);
    void run(const Item& item);
    void emit(Kind kind, int position, int part = 0);
    void emitFinishOf(int position);
    void gather(const std::vector<Inbound>& inbound, int slot);
    static void waitFor(const std::atomic<int>& value, int target);

    SongRenderer& renderer_;
    std::vector<Position> positions_;
    std::vector<Inbound> masterInbound_;
    std::vector<Item> items_;
    std::vector<std::uint8_t> finishPending_;
    int frames_ = 0;
    bool setsFloatMode_ = false;  // a device in the order changes its thread's mode
    std::uint32_t floatMode_ = 0;
    RenderWorkers workers_;
};

}  // namespace vexa::synth
