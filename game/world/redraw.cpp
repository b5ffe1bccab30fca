#include "world/redraw.h"

#include "shell/platform.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/sprites.h"
#include "world/wrap16.h"

surface *window_surface;
int16_t offscreen_width;
int16_t offscreen_height;

rect painted_rects[PAINTED_RECT_CAPACITY];
int painted_rect_count;
redraw_counters redraw_stats;

namespace {

bool has_all(const actor *a, int32_t bits) {
    return (a->flags & bits) == bits;
}
bool has_none(const actor *a, int32_t bits) {
    return (a->flags & bits) == 0;
}

// Figures further down the slope cover those further up; a flat sprite counts from its top
// edge, so whoever stands on it is painted after it.
int16_t paint_key(const actor *a) {
    if (a->flags & ACTOR_FLAT) return wrap16(a->y - a->sprite->height);
    return a->y;
}

void note_painted(const surface *target, int x, int y, int w, int h) {
    rect r{x, y, x + w, y + h};
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > surface_width(target)) r.right = surface_width(target);
    if (r.bottom > surface_height(target)) r.bottom = surface_height(target);
    if (r.right <= r.left || r.bottom <= r.top) return;
    redraw_stats.copied_pixels += static_cast<uint64_t>(r.right - r.left) * (r.bottom - r.top);
    if (painted_rect_count < PAINTED_RECT_CAPACITY)
        painted_rects[painted_rect_count++] = r;
    else
        rect_union(painted_rects[PAINTED_RECT_CAPACITY - 1], r);
}

// B, with the chain that hangs from it, joins the end of A's chain.
void group_merge(actor *a, actor *b) {
    VOK_CHECK(a != b);
    VOK_CHECK(a->flags & ACTOR_DIRTY);
    VOK_CHECK(b->flags & ACTOR_DIRTY);
    actor *last = a;
    while (last->group_next != nullptr) {
        last = last->group_next;
        VOK_CHECK(!(last->flags & ACTOR_DIRTY));
    }
    last->group_next = b;
    rect_union(a->group_rect, b->group_rect);
    b->flags &= ~ACTOR_DIRTY;
}

// An unchanged actor that took its ghost's place in the window: the image there is already
// its own.
void hand_over() {
    for (actor *a = world_list; a != nullptr; a = a->next) {
        if (!has_none(a, ACTOR_ON_SCREEN | ACTOR_GHOST | ACTOR_DEAD)) continue;
        actor *g = a->partner;
        if (g == nullptr || !has_all(g, ACTOR_ON_SCREEN | ACTOR_GHOST)) continue;
        if (a->sprite_id != g->sprite_id) continue;
        if (!rect_equal(actor_screen_rect(a), actor_screen_rect(g))) continue;
        a->flags |= ACTOR_ON_SCREEN;
        g->flags &= ~ACTOR_ON_SCREEN;
        actor_mark_dead(g);
    }
}

void mark(const rect &area) {
    for (actor *a = world_list; a != nullptr; a = a->next) {
        if (a->flags & ACTOR_DEAD) {
            a->flags &= ~ACTOR_DIRTY;
            continue;
        }
        const rect r = actor_screen_rect(a);
        if (rect_overlap(r, area)) {
            a->flags |= ACTOR_DIRTY;
            a->group_rect = r;
            a->group_next = nullptr;
        } else {
            a->flags &= ~ACTOR_DIRTY;
        }
    }
}

void group() {
    for (actor *a = world_list; a != nullptr; a = a->next) {
        if (!(a->flags & ACTOR_DIRTY)) continue;
        actor *p = a->partner;
        if (p != nullptr && (p->flags & ACTOR_DIRTY) && rect_overlap(a->group_rect, p->group_rect))
            group_merge(a, p);
        // Every merge grows A's rectangle, which may now meet an actor the scan has passed.
        bool merged = true;
        while (merged) {
            merged = false;
            for (actor *b = world_list; b != a; b = b->next) {
                if ((b->flags & ACTOR_DIRTY) && rect_overlap(b->group_rect, a->group_rect)) {
                    group_merge(a, b);
                    merged = true;
                    break;
                }
            }
        }
    }
}

// Ghosts whose image is gone go back to the pool. One that lies wholly outside the window
// has no image there to erase; it goes back too, or a window that shrank would keep its
// ghosts until the next game.
void reclaim_ghosts() {
    for (actor *a = world_list; a != nullptr; a = a->next) {
        if (!(a->flags & ACTOR_GHOST)) continue;
        if ((a->flags & ACTOR_ON_SCREEN) && !rect_overlap(actor_screen_rect(a), view_rect))
            a->flags &= ~ACTOR_ON_SCREEN;
        actor_mark_dead(a);
    }
}

// Without a composition surface the group goes straight onto the target; overlapping sprites
// then show as the AND of both.
void draw_group_direct(surface *target, actor *leader, int gx, int gy, int gw, int gh) {
    surface_fill_white(target, gx, gy, gw, gh);
    for (actor *m = leader; m != nullptr; m = m->group_next) {
        if (m->flags & ACTOR_GHOST) {
            m->flags &= ~ACTOR_ON_SCREEN;
            continue;
        }
        const sprite &s = *m->sprite;
        const rect r = actor_screen_rect(m);
        surface_and(target, r.left, r.top, s.image, 0, s.strip_y, s.width, s.height);
        m->flags |= ACTOR_ON_SCREEN;
    }
    note_painted(target, gx, gy, gw, gh);
}

} // namespace

bool offscreen_reserve(int16_t width, int16_t height) {
    if (width <= offscreen_width && height <= offscreen_height) return true;
    offscreen_width = wrap16((width & ~63) + 64);
    offscreen_height = wrap16((height & ~63) + 64);
    surface_destroy(offscreen);
    offscreen = surface_create(offscreen_width, offscreen_height);
    if (offscreen == nullptr) {
        offscreen_width = width;
        offscreen_height = height;
        offscreen = surface_create(offscreen_width, offscreen_height);
    }
    if (offscreen == nullptr) {
        offscreen_width = offscreen_height = 0;
        return false;
    }
    return true;
}

void draw_group(surface *target, actor *leader) {
    VOK_CHECK(target != nullptr);
    VOK_CHECK(leader != nullptr);
    const rect &g = leader->group_rect;
    const int16_t gx = wrap16(g.left), gy = wrap16(g.top);
    const int16_t gw = wrap16(g.right - g.left), gh = wrap16(g.bottom - g.top);

    // An old image to erase (a ghost still shown) or a new one to paint (neither flag).
    bool needs_work = false;
    int count = 0;
    actor *members[ACTOR_POOL_SIZE];
    for (actor *m = leader; m != nullptr; m = m->group_next) {
        const int32_t shown = m->flags & (ACTOR_ON_SCREEN | ACTOR_GHOST);
        if (shown == 0 || shown == (ACTOR_ON_SCREEN | ACTOR_GHOST)) needs_work = true;
        if (count < ACTOR_POOL_SIZE) members[count++] = m;
    }
    if (!needs_work) return;
    ++redraw_stats.groups_drawn;

    if (!offscreen_reserve(gw, gh)) {
        draw_group_direct(target, leader, gx, gy, gw, gh);
        return;
    }

    // Members leave `members` (become null) as they are painted or, for ghosts, erased.
    bool painted = false, erased = false;
    for (;;) {
        int pick = -1;
        for (int i = 0; i < count; ++i) {
            actor *m = members[i];
            if (m == nullptr) continue;
            if (m->flags & ACTOR_GHOST) {
                if (m->flags & ACTOR_ON_SCREEN) {
                    m->flags &= ~ACTOR_ON_SCREEN;
                    erased = true;
                }
                members[i] = nullptr;
                continue;
            }
            if (pick < 0 || paint_key(m) < paint_key(members[pick])) pick = i;
        }
        if (pick < 0) break;

        actor *m = members[pick];
        members[pick] = nullptr;
        const sprite &s = *m->sprite;
        const rect r = actor_screen_rect(m);
        const int16_t ox = wrap16(r.left - gx), oy = wrap16(r.top - gy);
        VOK_CHECK(r.right - r.left == s.width && r.bottom - r.top == s.height);
        VOK_CHECK(ox >= 0 && oy >= 0);
        VOK_CHECK(ox + s.width <= gw && oy + s.height <= gh);
        if (!painted) {
            painted = true;
            if (ox > 0 || oy > 0 || s.width < gw || s.height < gh) {
                surface_fill_white(offscreen, 0, 0, gw, gh);
                redraw_stats.composed_pixels += static_cast<uint64_t>(gw) * gh;
            }
            surface_copy(offscreen, ox, oy, s.image, 0, s.strip_y, s.width, s.height);
        } else {
            surface_copy_masked(offscreen, ox, oy, s.image, s.mask, 0, s.strip_y, s.width,
                                s.height);
        }
        redraw_stats.composed_pixels += static_cast<uint64_t>(s.area);
        m->flags |= ACTOR_ON_SCREEN;
    }

    if (painted) {
        surface_copy(target, gx, gy, offscreen, 0, 0, gw, gh);
        note_painted(target, gx, gy, gw, gh);
    } else if (erased) {
        surface_fill_white(target, gx, gy, gw, gh);
        note_painted(target, gx, gy, gw, gh);
    }
}

void redraw(surface *target, const rect &area) {
    // A world without a window (the simulation run headless) has nothing to bring up to date:
    // nothing is ever shown, so no ghost is ever made either.
    if (target == nullptr) return;
    hand_over();
    mark(area);
    group();
    for (actor *a = world_list; a != nullptr; a = a->next)
        if (a->flags & ACTOR_DIRTY) draw_group(target, a);
    reclaim_ghosts();
    actor_remove_dead();
}

void repaint_region(surface *target, const rect &region) {
    VOK_CHECK(target != nullptr);
    for (actor *a = world_list; a != nullptr; a = a->next)
        if (rect_overlap(actor_screen_rect(a), region)) a->flags &= ~ACTOR_ON_SCREEN;
    redraw(target, region);
}

void painted_rects_clear() {
    painted_rect_count = 0;
}
