// The mount's requests, served by a pool of threads in which the thread that read a request
// also serves it.
#pragma once

#include "state.h"

// Serves the mount until it is unmounted or the daemon is told to end; 0, or -1 when reading
// from the kernel failed.
int serve_requests(fuse *f);
