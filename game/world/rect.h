// Screen rectangles in window pixels; right and bottom are exclusive.
#pragma once

#include <cstdint>

struct rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Strict: rectangles that only touch do not overlap.
bool rect_overlap(const rect &a, const rect &b);
bool rect_equal(const rect &a, const rect &b);
// a grows to the smallest rectangle holding a and b.
void rect_union(rect &a, const rect &b);
