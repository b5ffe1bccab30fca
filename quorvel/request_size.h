// How large a request the kernel may send. libfuse 2.9 settles for 128 KiB; where the kernel
// can send more, the daemon asks for up to 1 MiB.
#pragma once

#include "state.h"

// Serves the kernel's first request (INIT, which sets up the session), asking for requests of
// up to 1 MiB where the kernel allows them; returns the buffer size that reading any later
// request takes.
size_t serve_init_request(fuse_session *se, fuse_chan *ch, const fuse_buf &buf);
