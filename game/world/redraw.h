// The dirty-rectangle redraw: brings the window up to date with what changed.
#pragma once

#include "world/rect.h"

struct surface;

extern surface *window_surface;

void redraw(surface *target, const rect &area);
void repaint_region(surface *target, const rect &region);
