// 16-bit world arithmetic: positions and velocities are int16_t and wrap around. Sums are
// computed in int and stored back through wrap16, a narrowing conversion that C++20 defines
// as modular, so no step ever relies on signed overflow.
#pragma once

#include <cstdint>

constexpr int16_t wrap16(int32_t v) {
    return static_cast<int16_t>(v);
}
