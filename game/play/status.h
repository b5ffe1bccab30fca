// The status panel: run time, distance, speed and style points.
#pragma once

#include <cstdint>

#include "world/rect.h"

struct surface;

extern surface *status_dc; // the panel's own drawing surface, kept while the panel exists
extern int16_t status_width, status_height;
extern rect status_rect;

bool status_create(const rect &client);
void status_resize(const rect &client);
void status_paint(surface *dc);
void status_refresh(surface *dc);
void status_destroy();
