// What an open file's handle holds, and the buffer vector that describes a range of it.
#pragma once

#include "state.h"

// The backing descriptor lives in fh, widened with its sign; the low 32 bits are the fd.
inline int fd_of(const fuse_file_info *fi) {
    return static_cast<int>(fi->fh);
}
inline uint64_t handle_of(int fd) {
    return static_cast<uint64_t>(static_cast<int64_t>(fd));
}

// A vector of one element: size bytes of descriptor fd at offset, for FUSE to read from or
// copy into.
fuse_bufvec descriptor_bufvec(int fd, size_t size, off_t offset);
