#include "sim/collision.h"

void collision_outcome(actor *, actor *) {}
