// A 1 MiB write through the mount reaches the daemon as eight requests of 128 KiB when the
// kernel keeps to what libfuse 2.9 asks for: eight round trips, each with a wake-up on either
// side, for what the kernel could send as one. Since Linux 4.20 the kernel offers requests of
// more pages in its first request; libfuse 2.9 predates that and neither takes the offer nor
// lets its caller answer it. So that first request is served through a channel of its own,
// which writes libfuse's answer with the larger size asked for, and libfuse, told of larger
// buffers by that channel, raises its largest write to match. Reads are not larger for it:
// the kernel's read-ahead, 128 KiB, sets their size.

#include "request_size.h"

#include <linux/fuse.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

constexpr size_t largest_request = 1024 * 1024;
// The pages in a request when nothing else is agreed, libfuse's and the kernel's both.
constexpr size_t default_pages = 32;
// Room that libfuse keeps in a buffer for a request's headers beside its data.
constexpr size_t header_room = 4096;

// The pages of the largest request asked for.
size_t largest_pages() {
    long size = sysconf(_SC_PAGESIZE);
    return largest_request / (size > 0 ? static_cast<size_t>(size) : 4096);
}

// Writes libfuse's answer to the first request, asking for requests of up to largest_request
// bytes; anything else (an error) goes out as it is.
int send_larger(fuse_chan *ch, const struct iovec iov[], size_t count) {
    fuse_out_header header;
    fuse_init_out init = {};
    struct iovec larger[2];
    if (count == 2 && iov[0].iov_len == sizeof header && iov[1].iov_len <= sizeof init) {
        memcpy(&header, iov[0].iov_base, sizeof header);
        memcpy(&init, iov[1].iov_base, iov[1].iov_len);
        if (header.error == 0) {
            init.flags |= FUSE_MAX_PAGES;
            init.max_pages = static_cast<uint16_t>(largest_pages());
            // Up to the field after max_pages, which keeps its zero.
            size_t len = std::max(iov[1].iov_len, offsetof(fuse_init_out, flags2));
            header.len = static_cast<uint32_t>(sizeof header + len);
            larger[0] = {&header, sizeof header};
            larger[1] = {&init, len};
            iov = larger;
        }
    }
    ssize_t n = writev(fuse_chan_fd(ch), iov, static_cast<int>(count));
    return n == -1 ? -errno : 0;
}

} // namespace

size_t serve_init_request(fuse_session *se, fuse_chan *ch, const fuse_buf &buf) {
    fuse_init_in in = {};
    if (buf.size >= sizeof(fuse_in_header) + sizeof in)
        memcpy(&in, static_cast<const char *>(buf.mem) + sizeof(fuse_in_header), sizeof in);
    fuse_chan *larger = nullptr;
    if ((in.flags & FUSE_MAX_PAGES) != 0 && largest_pages() > default_pages) {
        fuse_chan_ops ops = {};
        ops.send = send_larger;
        larger = fuse_chan_new(&ops, fuse_chan_fd(ch), largest_request + header_room, nullptr);
    }
    if (larger == nullptr) {
        fuse_session_process_buf(se, &buf, ch);
        return fuse_chan_bufsize(ch);
    }
    fuse_session_process_buf(se, &buf, larger);
    fuse_chan_destroy(larger);
    return largest_request + header_room;
}
