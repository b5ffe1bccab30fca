// The status panel: run time, distance, speed and style points.
#pragma once

struct surface;

extern surface *status_dc;

void status_refresh(surface *dc);
