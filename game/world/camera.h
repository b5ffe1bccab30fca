// Where the world shows in the window: the camera, the view geometry and actor_move, the one
// way anything changes an actor's position.
#pragma once

#include <cstdint>

#include "world/rect.h"

struct actor;
struct sprite;

extern int16_t camera_x, camera_y;           // world point shown at the view origin
extern int16_t view_origin_x, view_origin_y; // window point of the camera
extern rect view_rect;                       // the main window's client area
extern int16_t view_width, view_height;
extern rect keep_area; // view_rect grown by 120 on every side
extern int32_t keep_area_pixels;

constexpr int32_t KEEP_MARGIN = 120;

rect sprite_screen_rect(const sprite &s, int16_t x, int16_t y, int16_t z);
rect actor_screen_rect(actor *a);
actor *actor_move(actor *a, int16_t x, int16_t y, int16_t z);
void camera_follow(int16_t x, int16_t y);
void set_view_origin(int16_t x, int16_t y);
void view_resize(const rect &client);
