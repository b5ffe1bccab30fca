#include "play/status.h"

surface *status_dc;

void status_refresh(surface *) {}
