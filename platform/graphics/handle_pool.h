#pragma once
// The objects of a backend, addressed by handle value. A value holds its slot's index + 1 in
// the low 20 bits and the slot's generation in the high 12. Freeing a slot advances its
// generation, so a handle kept past its object's release finds nothing instead of the object
// that took the slot next (until one slot has been reused 4096 times). Freed slots are reused.
#include <cstdint>
#include <utility>
#include <vector>

namespace vexa::platform {

template <class T>
class HandlePool {
public:
    static constexpr std::uint32_t kIndexBits = 20;
    static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
    static constexpr std::uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;

    // The new object's handle value; 0 (no object) when all slots are taken.
    std::uint32_t add(T item) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kIndexMask) return 0;
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.item = std::move(item);
        slot.live = true;
        return valueOf(index, slot.generation);
    }

    // The object of a handle value; null for 0, a value this pool never gave, or a freed one.
    T* get(std::uint32_t value) {
        Slot* slot = find(value);
        return slot != nullptr ? &slot->item : nullptr;
    }

    // The object leaves the pool; the caller releases what it holds first. Stale values do nothing.
    void remove(std::uint32_t value) {
        Slot* slot = find(value);
        if (slot == nullptr) return;
        slot->item = T{};
        slot->live = false;
        slot->generation = (slot->generation + 1) & kGenerationMask;
        free_.push_back((value & kIndexMask) - 1);
    }

    // Calls f(item) for every live object.
    template <class F>
    void forEach(F f) {
        for (Slot& slot : slots_)
            if (slot.live) f(slot.item);
    }

private:
    struct Slot {
        T item{};
        std::uint32_t generation = 0;
        bool live = false;
    };

    static std::uint32_t valueOf(std::uint32_t index, std::uint32_t generation) {
        return (generation << kIndexBits) | (index + 1);
    }

    Slot* find(std::uint32_t value) {
        const std::uint32_t position = value & kIndexMask;
        if (position == 0 || position > slots_.size()) return nullptr;
        Slot& slot = slots_[position - 1];
        if (!slot.live || valueOf(position - 1, slot.generation) != value) return nullptr;
        return &slot;
    }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace vexa::platform
