// The operations table handed to FUSE: every pass-through operation, the two writes of the
// reclamation, and start-up.
#pragma once

#include "state.h"

extern const struct fuse_operations qvl_oper;
