#include "world/redraw.h"

surface *window_surface;

void redraw(surface *, const rect &) {}
void repaint_region(surface *, const rect &) {}
