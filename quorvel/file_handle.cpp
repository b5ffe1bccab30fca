/*
 * Describes data by descriptor, not memory; FUSE_BUF_FD_SEEK makes FUSE use pos instead of the
 * descriptor's own offset.
 */
#include "file_handle.h"

fuse_bufvec descriptor_bufvec(int fd, size_t size, off_t offset) {
    fuse_bufvec v;
    v.count = 1;
    v.idx = 0;
    v.off = 0;
    v.buf[0].size = size;
    v.buf[0].flags = static_cast<fuse_buf_flags>(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK);
    v.buf[0].mem = nullptr;
    v.buf[0].fd = fd;
    v.buf[0].pos = offset;
    return v;
}
