/*
 * Builds small worlds for collision and movement rules on top of the play fixture. A test starts
 * with sim_fresh, places actors or placements, arranges the random stream last if it matters, and
 * ends with sim_done, which stops the sound recording.
 */
#include "support/sim_fixture.h"

#include "play/runs.h"
#include "shell/platform.h"
#include "sim/spawn.h"
#include "support/play_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"

void sim_fresh(int view_width, int view_height) {
    play_fresh(view_width, view_height);
    // Has to follow play_fresh, which switches all runs off.
    freestyle_active = true;
    for (placement_list *l :
         {&slalom_list, &tree_slalom_list, &freestyle_list, &lift_tower_list, &chair_monster_list})
        placement_list_reset(*l);
}

void sim_done() {
    play_done();
}

actor *mover_make(int32_t kind, int32_t appearance, int16_t x, int16_t y, int16_t z, int16_t dx,
                  int16_t dy, int16_t dz) {
    actor *a = actor_create_with_appearance(kind, appearance);
    if (a == nullptr) return nullptr;
    actor_move(a, x, y, z);
    a->dx = dx;
    a->dy = dy;
    a->dz = dz;
    return a;
}

void move_shown(actor *a, int16_t x, int16_t y, int16_t z) {
    // The flag must be set before the move, since it is what makes the old image count as shown.
    a->flags |= ACTOR_ON_SCREEN;
    actor_move(a, x, y, z);
}

placement *mover_placement_make(int32_t kind, int32_t appearance, int16_t x, int16_t y, int16_t z,
                                int16_t dx, int16_t dy) {
    placement t{};
    t.kind = kind;
    t.appearance = appearance;
    t.x = x;
    t.y = y;
    t.z = z;
    t.dx = dx;
    t.dy = dy;
    return placement_append(chair_monster_list, t);
}

// Tries seeds from 1 upward until one yields the whole list. The draws are matched in order, so
// the list must include those that come before the interesting one. There is no upper limit: a
// result outside its bound's range would keep the search going for ever.
void random_arrange(const std::vector<draw> &wanted) {
    for (uint32_t seed = 1;; ++seed) {
        random_seed(seed);
        bool fits = true;
        for (const draw &d : wanted) {
            const int16_t r = random_below(d.bound);
            if (d.result == NOT_ZERO ? r == 0 : r != d.result) {
                fits = false;
                break;
            }
        }
        if (fits) {
            // The trial has used the stream up to the last draw, so it is wound back to the start.
            random_seed(seed);
            return;
        }
    }
}
