/*
 * Splits one audio block into work items shared by several threads, then sums the master bus. The
 * song's connections are resolved once, at construction, into source lists per position; each
 * render call then resets the per-block state, rebuilds the items in dependency order and hands
 * them to the workers. Items meet through three atomics per position, gathered, partsDone and
 * finished. The plain fields rendering and routed are written before those are stored, so an item
 * that has waited may read them.
 */
#include "synth/block_plan.h"

#include "synth/audio_format.h"
#include "synth/device.h"
#include "synth/float_mode.h"
#include "synth/song_renderer.h"

namespace vexa::synth {

namespace {
constexpr std::size_t kMixFloats = 2 * static_cast<std::size_t>(kMaxBlockFrames);
}

std::unique_ptr<BlockPlan> BlockPlan::make(SongRenderer& renderer, int threads) {
    const Song& song = renderer.song_;
    std::vector<std::uint8_t> listed(song.deviceCount, 0);
    for (int k = 0; k + 1 < song.deviceCount; ++k) {
        const int slot = song.processingOrder[k];
        if (slot == 0 || !renderer.devices_[slot]) continue;
        // The counter reads 0 on the first sighting and 1 on the second, which rejects the song;
        // slot 0 and empty slots were skipped above, so they may repeat.
        if (listed[slot]++) return nullptr;
    }
    for (const Connection& c : song.connections)
        if (c.source == c.destination) return nullptr;
    return std::make_unique<BlockPlan>(renderer, threads);
}

BlockPlan::BlockPlan(SongRenderer& renderer, int threads) : renderer_(renderer), workers_(threads) {
    const Song& song = renderer.song_;
    std::vector<int> slots;
    for (int k = 0; k + 1 < song.deviceCount; ++k) {
        const int slot = song.processingOrder[k];
        if (slot != 0 && renderer.devices_[slot]) slots.push_back(slot);
    }
    // Position holds atomics and can't be copied or moved, so the vector is made at its final size
    // instead of grown with push_back.
    positions_ = std::vector<Position>(slots.size());
    for (std::size_t p = 0; p < slots.size(); ++p) {
        positions_[p].slot = slots[p];
        renderer.devices_[slots[p]]->prepareParts();
        setsFloatMode_ |= renderer.devices_[slots[p]]->setsFloatMode();
    }
    // Sources run in the outer loop and connections in the inner, so each inbound list comes out
    // in processing order: with slots 3, 1, 2, slot 2 takes its input from 3 before 1, whatever
    // the order of the connection list.
    for (std::size_t p = 0; p < slots.size(); ++p)
        for (std::size_t c = 0; c < song.connections.size(); ++c) {
            const Connection& con = song.connections[c];
            if (con.source != slots[p]) continue;
            const Inbound in{static_cast<int>(p), static_cast<int>(c)};
            if (con.destination == 0) masterInbound_.push_back(in);
            for (std::size_t q = p + 1; q < slots.size(); ++q)
                if (slots[q] == con.destination) positions_[q].inbound.push_back(in);
        }
    items_.reserve(positions_.size() * (kMaxVoices + 2));
    finishPending_.assign(positions_.size(), 0);
}

void BlockPlan::emit(Kind kind, int position, int part) {
    items_.push_back(Item{kind, static_cast<std::int16_t>(position), static_cast<std::int16_t>(part)});
}

void BlockPlan::emitFinishOf(int position) {
    // Position -1 means there is no earlier drawing device. The flag is set only for devices split
    // into parts and is cleared here, so two readers of one source still yield a single finish.
    if (position < 0 || !finishPending_[position]) return;
    finishPending_[position] = 0;
    emit(Kind::finish, position);
}

// The items in an order in which each waits only for items before it: a device's parts right
// after the gathering of its input, its finish just before the first device that needs it.
bool BlockPlan::render(int frames) {
    floatMode_ = floatMode();
    if (setsFloatMode_ && !flushesDenormals(floatMode_)) return false;
    frames_ = frames;
    items_.clear();
    int lastDrawing = -1;
    for (int p = 0; p < static_cast<int>(positions_.size()); ++p) {
        Position& pos = positions_[p];
        const Device& device = *renderer_.devices_[pos.slot];
        pos.parts = device.parallelParts();
        pos.chainBefore = -1;
        if (device.drawsShared()) {
            pos.chainBefore = lastDrawing;
            lastDrawing = p;
        }
        pos.rendering = false;
        pos.routed = 0;
        pos.gathered.store(0, std::memory_order_relaxed);
        pos.partsDone.store(0, std::memory_order_relaxed);
        pos.finished.store(0, std::memory_order_relaxed);
        // With a two-part synthesizer at position 0 feeding an unsplit device at position 1, the
        // list becomes gather 0, its parts 0 and 1, finish 0, whole 1.
        for (const Inbound& in : pos.inbound) emitFinishOf(in.position);
        emitFinishOf(pos.chainBefore);
        if (pos.parts > 0) {
            emit(Kind::gather, p);
            for (int v = 0; v < pos.parts; ++v) emit(Kind::part, p, v);
            finishPending_[p] = 1;
        } else {
            emit(Kind::whole, p);
        }
    }
    // Covers devices that no later position waited for, such as a synthesizer routed only to the
    // master bus.
    for (int p = 0; p < static_cast<int>(positions_.size()); ++p) emitFinishOf(p);
    workers_.run(static_cast<int>(items_.size()), &BlockPlan::runItem, this);
    gather(masterInbound_, 0);
    return true;
}

void BlockPlan::runItem(void* context, int index) {
    BlockPlan& plan = *static_cast<BlockPlan*>(context);
    setFloatMode(plan.floatMode_);
    plan.run(plan.items_[index]);
}

// The acquire load pairs with the release stores in run, so what the other item wrote before its
// store is visible once this returns.
void BlockPlan::waitFor(const std::atomic<int>& value, int target) {
    Spin spin;
    while (value.load(std::memory_order_acquire) < target) spin.pause();
}

// Adds the routed output of the sources that have finished (all of them, by now) into the
// buffer of `slot`, in order, and marks it fed, as the one-thread render's routing does.
void BlockPlan::gather(const std::vector<Inbound>& inbound, int slot) {
    float* destination = renderer_.mixBuffers_.data() + kMixFloats * slot;
    const int count = 2 * frames_;
    for (const Inbound& in : inbound) {
        const Position& source = positions_[in.position];
        if (!source.routed) continue;
        renderer_.hasInput_[slot] = 1;
        const Connection& c = renderer_.song_.connections[in.connection];
        if (c.amount == 0) continue;  // adds nothing (the destination still counts as fed)
        const float* from = renderer_.mixBuffers_.data() + kMixFloats * source.slot;
        const float gain = renderer_.gains_[in.connection];
        for (int i = 0; i < count; ++i) destination[i] += from[i] * gain;
    }
}

void BlockPlan::run(const Item& item) {
    Position& pos = positions_[item.position];
    switch (item.kind) {
    case Kind::whole:
    case Kind::gather:
        for (const Inbound& in : pos.inbound) waitFor(positions_[in.position].finished, 1);
        if (pos.chainBefore >= 0) waitFor(positions_[pos.chainBefore].finished, 1);
        gather(pos.inbound, pos.slot);
        pos.rendering = renderer_.shouldRender(pos.slot);
        if (item.kind == Kind::gather) {
            if (pos.rendering) renderer_.beginParts(pos.slot, frames_);
            // Stored even when the device doesn't render, because its part items wait on this
            // regardless.
            pos.gathered.store(1, std::memory_order_release);
            return;
        }
        // When the device is skipped, routed keeps the 0 set in render, so gather passes over it
        // as a source.
        if (pos.rendering) pos.routed = renderer_.renderDevice(pos.slot, frames_);
        pos.finished.store(1, std::memory_order_release);
        return;
    case Kind::part:
        waitFor(pos.gathered, 1);
        if (pos.rendering)
            renderer_.devices_[pos.slot]->renderPart(item.part, renderer_.mixBuffers_.data() + kMixFloats * pos.slot,
                                                     frames_, 1.0f);
        // Counted for skipped parts too, or the finish item would never see pos.parts reached.
        pos.partsDone.fetch_add(1, std::memory_order_acq_rel);
        return;
    case Kind::finish:
        waitFor(pos.partsDone, pos.parts);
        if (pos.rendering) pos.routed = renderer_.finishParts(pos.slot, frames_);
        pos.finished.store(1, std::memory_order_release);
        return;
    }
}

}  // namespace vexa::synth
