/*
 * Tests, compares and grows rectangles for the view and the redraw; only rect_union changes an
 * argument, its first.
 */
#include "world/rect.h"

#include <algorithm>

bool rect_overlap(const rect &a, const rect &b) {
    return a.right > b.left && a.left < b.right && a.bottom > b.top && a.top < b.bottom;
}

bool rect_equal(const rect &a, const rect &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An empty b is not ignored: its corners still stretch a.
void rect_union(rect &a, const rect &b) {
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}
