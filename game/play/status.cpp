#include "play/status.h"

#include "shell/platform.h"

// Until the panel's texts land it shows its frame only.
surface *status_dc;
int16_t status_width = 112, status_height = 64;
rect status_rect;

bool status_create(const rect &client) {
    status_dc = surface_create(status_width + 4, status_height + 4);
    if (status_dc == nullptr) return false;
    status_rect = client;
    return true;
}

void status_resize(const rect &client) { status_rect = client; }

void status_paint(surface *dc) {
    surface_frame(dc, status_rect.left, status_rect.top, status_rect.right - status_rect.left,
                  status_rect.bottom - status_rect.top, 0x000000);
    status_refresh(dc);
}

void status_refresh(surface *) {}

void status_destroy() {
    surface_destroy(status_dc);
    status_dc = nullptr;
}
