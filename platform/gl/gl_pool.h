/*
 * Stores objects in a vector behind integer handles, where 0 means no object, a flag marks each
 * live slot, and add takes the index freed last before it grows the vector.
 */
#pragma once
// Objects addressed by handle value: value = index + 1, freed slots are reused.
#include <cstdint>
#include <vector>

namespace vexa::platform::gl {

template <class T>
class Pool {
public:
    std::uint32_t add(T item) {
        if (!free_.empty()) {
            std::uint32_t index = free_.back();
            free_.pop_back();
            items_[index] = std::move(item);
            live_[index] = true;
            return index + 1;
        }
        items_.push_back(std::move(item));
        live_.push_back(true);
        return static_cast<std::uint32_t>(items_.size());
    }
    T* get(std::uint32_t value) {
        // The pointer lasts only until an add grows items_, so look it up again afterwards.
        if (value == 0 || value > items_.size() || !live_[value - 1]) return nullptr;
        return &items_[value - 1];
    }
    void remove(std::uint32_t value) {
        // A second remove of one handle stops here, so its index can't enter free_ twice.
        if (get(value) == nullptr) return;
        items_[value - 1] = T{};
        live_[value - 1] = false;
        free_.push_back(value - 1);
    }
    template <class F>
    void forEach(F f) {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (live_[i]) f(static_cast<std::uint32_t>(i + 1), items_[i]);
    }

private:
    std::vector<T> items_;
    std::vector<bool> live_;
    std::vector<std::uint32_t> free_;
};

}  // namespace vexa::platform::gl
