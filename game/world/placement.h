// Placements: persistent records of the fixed and moving things of the slope (run signs,
// banners, gates, lift towers, lift chairs, monsters). Each makes an actor whenever its spot
// comes near the view, and remembers its state while it has none.
#pragma once

#include <cstdint>

struct actor;
struct sprite;

struct placement {
    struct actor *actor;     // the live actor made from it, or null
    struct sprite *sprite;   // record of sprite_id; the empty sprite for movers
    uint16_t sprite_id;      // 0 marks a mover, whose actor is made by kind and appearance
    int32_t kind;
    int32_t appearance;
    int16_t x, y, z;
    int16_t dx, dy, dz;
    uint32_t catch_time;     // monsters: tick time of the catch
};

// A run of consecutive store records, [first, end); cursor is the windowed scan's position.
struct placement_list {
    placement *first;
    placement *end;
    placement *cursor;
};

constexpr int PLACEMENT_STORE_SIZE = 256;

extern placement *placement_store; // allocated at start-up
extern uint16_t placement_count;

extern placement_list slalom_list;
extern placement_list tree_slalom_list;
extern placement_list freestyle_list;
extern placement_list lift_tower_list;
extern placement_list chair_monster_list;

void placement_list_reset(placement_list &list);
placement *placement_append(placement_list &list, const placement &templ);
actor *placement_bring_in(placement *p);
void placement_list_scan(placement_list &list);
