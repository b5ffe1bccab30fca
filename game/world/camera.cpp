/*
 * Turns world positions into window rectangles and keeps each actor's cached rectangle in step
 * with its position, the camera and the view origin. Moving the tracked actor moves the camera
 * first, which shifts the other cached rectangles. Before a shown actor's place changes, a ghost
 * takes over its old rectangle, so the redraw knows what to erase.
 */
#include "world/camera.h"

#include "shell/platform.h"
#include "world/actor.h"
#include "world/sprites.h"
#include "world/wrap16.h"

int16_t camera_x, camera_y;
int16_t view_origin_x, view_origin_y;
rect view_rect;
int16_t view_width, view_height;
rect keep_area;
int32_t keep_area_pixels;

namespace {

// Every actor whose window position is about to change hands its old image to a ghost first.
void ghost_if_on_screen(actor *a) {
    if (a->flags & ACTOR_ON_SCREEN) actor_make_ghost(a);
}

} // namespace

// The position is the middle of the sprite's foot line, and z lifts it. With x 100, origin 200,
// camera 60 and width 32, left is 100 + 200 - 16 - 60 = 224 and right is 256.
rect sprite_screen_rect(const sprite &s, int16_t x, int16_t y, int16_t z) {
    rect r;
    r.left = wrap16(x + view_origin_x - s.width / 2 - camera_x);
    r.top = wrap16(y + view_origin_y - camera_y - z - s.height);
    r.right = r.left + s.width;
    r.bottom = r.top + s.height;
    return r;
}

rect actor_screen_rect(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return rect{0, 0, 0, 0};
    if (a->flags & ACTOR_RECT_VALID) return a->screen_rect;
    VOK_CHECK(a->sprite_id != 0);
    a->screen_rect = sprite_screen_rect(*a->sprite, a->x, a->y, a->z);
    a->flags |= ACTOR_RECT_VALID;
    return a->screen_rect;
}

actor *actor_move(actor *a, int16_t x, int16_t y, int16_t z) {
    if (!VOK_CHECK(a != nullptr)) return nullptr;
    const bool moved = x != a->x || y != a->y;
    const bool lifted = z != a->z;
    const bool tracked = a == tracked_actor;
    if (tracked && moved) camera_follow(x, y);
    if (!moved && !lifted) return a;
    const bool had_rect = a->flags & ACTOR_RECT_VALID;
    // Must come before the new position is stored, as the ghost copies the old one. If the
    // rectangle turns out unchanged, hand_over in the redraw gives the image back.
    ghost_if_on_screen(a);
    a->x = x;
    a->y = y;
    a->z = z;
    // The camera moved with the tracked actor, so its place in the window stays unless it rose
    // or fell.
    if (!(had_rect && tracked && !lifted)) a->flags &= ~ACTOR_RECT_VALID;
    a->flags |= ACTOR_CHANGED;
    return a;
}

void camera_follow(int16_t x, int16_t y) {
    const int16_t sx = wrap16(x - camera_x);
    const int16_t sy = wrap16(y - camera_y);
    for (actor *a = world_list; a != nullptr; a = a->next) {
        // Ghosts keep the rectangle where their image still stands, actor_move deals with the
        // tracked actor, and a rectangle not yet valid will be computed from the new camera.
        if (a == tracked_actor || (a->flags & ACTOR_GHOST) || !(a->flags & ACTOR_RECT_VALID))
            continue;
        ghost_if_on_screen(a);
        // A camera step of 8 to the right takes left from 224 to 216.
        a->screen_rect.left -= sx;
        a->screen_rect.right -= sx;
        a->screen_rect.top -= sy;
        a->screen_rect.bottom -= sy;
    }
    camera_x = x;
    camera_y = y;
}

void set_view_origin(int16_t x, int16_t y) {
    for (actor *a = world_list; a != nullptr; a = a->next) {
        if ((a->flags & ACTOR_GHOST) || !(a->flags & ACTOR_RECT_VALID)) continue;
        ghost_if_on_screen(a);
        a->flags &= ~ACTOR_RECT_VALID;
    }
    view_origin_x = x;
    view_origin_y = y;
}

void view_resize(const rect &client) {
    view_rect = client;
    // A client area of 600 x 450 at 0, 0 puts the origin at 300, 150.
    set_view_origin(wrap16((client.left + client.right) / 2),
                    wrap16((client.top + client.bottom) / 3));
    keep_area = {client.left - KEEP_MARGIN, client.top - KEEP_MARGIN, client.right + KEEP_MARGIN,
                 client.bottom + KEEP_MARGIN};
    view_height = wrap16(client.bottom - client.top);
    view_width = wrap16(client.right - client.left);
    keep_area_pixels = (keep_area.bottom - keep_area.top) * (keep_area.right - keep_area.left);
}
