#pragma once
// Objects addressed by handle value: value = index + 1, freed slots are reused.
#include <cstdint>
#include <vector>

namespace vexa::platform::d3d11 {

template <class T>
class HandlePool {
public:
    std::uint32_t add(T item) {
        if (!free_.empty()) {
            const std::uint32_t index = free_.back();
            free_.pop_back();
            items_[index] = {true, std::move(item)};
            return index + 1;
        }
        items_.push_back({true, std::move(item)});
        return static_cast<std::uint32_t>(items_.size());
    }
    T* get(std::uint32_t value) {
        if (value == 0 || value > items_.size() || !items_[value - 1].live) return nullptr;
        return &items_[value - 1].item;
    }
    // The item leaves the pool; the caller releases what it holds first.
    void remove(std::uint32_t value) {
        if (get(value) == nullptr) return;
        items_[value - 1] = {};
        free_.push_back(value - 1);
    }
    template <class F>
    void forEach(F f) {
        for (Slot& slot : items_)
            if (slot.live) f(slot.item);
    }

private:
    struct Slot {
        bool live = false;
        T item{};
    };
    std::vector<Slot> items_;
    std::vector<std::uint32_t> free_;
};

}  // namespace vexa::platform::d3d11
