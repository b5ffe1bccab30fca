// Placements and their lists. A list is a run of consecutive store records sorted by y; the
// windowed scan keeps a cursor next to the view so that each tick looks at only a few of them.
#include "world/placement.h"

#include "shell/platform.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/sprites.h"

placement *placement_store;
uint16_t placement_count;

placement_list slalom_list;
placement_list tree_slalom_list;
placement_list freestyle_list;
placement_list lift_tower_list;
placement_list chair_monster_list;

namespace {

// Placements whose foot line is this far beyond the rows of the keep area are still brought in.
constexpr int32_t SCAN_MARGIN = 60;

// The full difference: placements far down the slope must not wrap round to the top.
int32_t relative_y(const placement *p) {
    return int32_t{p->y} - int32_t{camera_y};
}

} // namespace

void placement_list_reset(placement_list &list) {
    list.first = nullptr;
}

placement *placement_append(placement_list &list, const placement &templ) {
    if (!VOK_CHECK(templ.sprite_id < SPRITE_COUNT)) return nullptr;
    if (placement_count >= PLACEMENT_STORE_SIZE) {
        VOK_CHECK(!"placement store exhausted");
        return nullptr;
    }
    placement *p = &placement_store[placement_count];
    if (list.first == nullptr) list.first = list.end = list.cursor = p;
    // Only the list built last can grow, or its records would not be consecutive.
    if (list.end != p) {
        VOK_CHECK(!"placement list is not the one being built");
        return nullptr;
    }
    ++placement_count;
    list.end = p + 1;
    *p = templ;
    p->actor = nullptr;
    p->sprite = &sprite_table[p->sprite_id];
    return p;
}

actor *placement_bring_in(placement *p) {
    if (!VOK_CHECK(p != nullptr)) return nullptr;
    if (p->actor != nullptr) return p->actor;
    // A mover's empty sprite makes the rectangle a single point, which must lie strictly inside.
    if (!rect_overlap(sprite_screen_rect(*p->sprite, p->x, p->y, p->z), keep_area)) return nullptr;
    actor *a = p->sprite_id != 0 ? actor_create_with_sprite(p->kind, p->sprite_id)
                                 : actor_create_with_appearance(p->kind, p->appearance);
    if (a == nullptr) return nullptr;
    actor_move(a, p->x, p->y, p->z);
    p->actor = a;
    a->placement = p;
    return a;
}

void placement_list_scan(placement_list &list) {
    // The layout fills every list before the timer starts; a world without one has nothing to scan.
    if (list.first == nullptr) return;
    const int32_t lo = static_cast<int16_t>(keep_area.top - view_origin_y - SCAN_MARGIN);
    const int32_t hi = static_cast<int16_t>(keep_area.bottom - view_origin_y + SCAN_MARGIN);

    placement *&c = list.cursor;
    while (c < list.end && relative_y(c) < lo)
        ++c;
    if (c == list.end) --c;
    while (c > list.first && relative_y(c) >= lo)
        --c;
    // The cursor now stands on the last placement above the window, or on the first.
    for (placement *p = c; p < list.end && relative_y(p) < hi; ++p)
        placement_bring_in(p);
}
