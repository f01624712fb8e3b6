#pragma once
// The keys a window reports besides Escape (which is the quit request), queued by the
// window's event handling until the program takes them.
#include <cstdint>

namespace vexa::platform {

enum class Key : std::uint8_t { None, Space, Left, Right, Home, L, S, Comma, Period };

struct KeyPress {
    Key key = Key::None;
    bool shift = false;
};

// A fixed ring; presses beyond its size while nobody takes them are dropped.
class KeyQueue {
public:
    void push(KeyPress press) {
        if (count_ == size) return;
        presses_[(first_ + count_++) % size] = press;
    }
    KeyPress pop() {
        if (count_ == 0) return {};
        const KeyPress press = presses_[first_];
        first_ = (first_ + 1) % size;
        --count_;
        return press;
    }

private:
    static constexpr int size = 16;
    KeyPress presses_[size] = {};
    int first_ = 0;
    int count_ = 0;
};

}  // namespace vexa::platform
