#include "reclaim.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "deletion.h"
#include "file_handle.h"
#include "identity.h"
#include "log.h"
#include "reserve.h"

int64_t device_size() {
    struct statvfs sv;
    if (fstatvfs(qvl_data()->root_fd, &sv) == -1) return -errno;
    // f_blocks counts fragments of f_frsize bytes.
    return static_cast<int64_t>(sv.f_frsize) * static_cast<int64_t>(sv.f_blocks);
}

// ---- Making room --------------------------------------------------------------------------

int with_room(const std::function<int()> &attempt, const std::function<bool()> &before_pass,
              bool deletion_errors) {
    int rc = attempt();
    if (rc != -ENOSPC) return rc;
    qvl_state *state = qvl_data();
    std::vector<qvl_file_id> tried; // for the rest of this request only
    pthread_mutex_lock(&state->reclaim_lock);
    // Another request's pass may have made room while this one waited for the lock: try
    // again before walking, so that each need costs one pass.
    while ((rc = attempt()) == -ENOSPC) {
        if (before_pass && !before_pass()) break;
        // The deletion is the daemon's own, whoever the request is for.
        identity_suspend();
        int deleted = delete_oldest(tried);
        if (int err = identity_resume()) {
            rc = err;
            break;
        }
        if (deleted != 0) {
            if (deletion_errors) rc = deleted;
            break;
        }
    }
    pthread_mutex_unlock(&state->reclaim_lock);
    return rc;
}

// ---- Writing ------------------------------------------------------------------------------

// What is left of one write request: data at offset, size bytes of which done are already on
// the device.
struct qvl_write_job {
    int fd;
    size_t size;
    size_t done;
    const char *mem;
    off_t offset;
};

// Writes what is left; 0 when all of it is on the device, otherwise minus the errno that
// stopped it. A short count is no answer: the write goes on until it fails.
static int write_rest(qvl_write_job &job) {
    while (job.done < job.size) {
        ssize_t n = pwrite(job.fd, job.mem + job.done, job.size - job.done,
                           job.offset + static_cast<off_t>(job.done));
        if (n == -1) return -errno;
        if (n == 0) return -EIO; // neither progress nor a reason: do not spin on it
        job.done += static_cast<size_t>(n);
    }
    return 0;
}

// Writes the whole request as its caller, reclaiming while the device is full; returns the
// byte count or minus errno. A pass that gives up (the request is larger than the device, or
// nothing could be deleted) ends the write with ENOSPC, or with the deletion's own result when
// deletion_errors is set; any other write error is returned as it is. Where part of the
// request is on the device, the writer is told that part, as a local write would: except for
// the kernel's write-back of mapped pages, which has no way to hear a short count and must
// see the error.
static int write_reclaiming(qvl_write_job &job, const fuse_file_info *fi, const char *pass_format,
                            bool deletion_errors) {
    qvl_identity id;
    if (int rc = as_caller(id, false)) return rc;
    int rc = with_room([&] { return write_rest(job); },
                       [&] {
                           qvl_log(LOG_INFO, pass_format, static_cast<long>(device_size()),
                                   static_cast<long>(job.size));
                           return static_cast<uint64_t>(job.size) <=
                                  static_cast<uint64_t>(device_size());
                       },
                       deletion_errors);
    as_daemon(id);
    if (rc == 0) reserve_note_write(*qvl_data());
    if (rc == 0 || (job.done > 0 && !fi->writepage)) return static_cast<int>(job.done);
    return rc;
}

int qvl_write(const char *, const char *buf, size_t size, off_t offset, struct fuse_file_info *fi) {
    qvl_write_job job = {fd_of(fi), size, 0, buf, offset};
    return write_reclaiming(job, fi, "device_size: %ld; size: %ld\n", true);
}

// The request's data may still sit in the pipe FUSE read it into (with -o splice_read). Read
// from a pipe is gone from it, so a write that must be tried again after a pass could not get
// it back: such data is first taken into memory, and every try writes from there.
int qvl_write_buf(const char *, struct fuse_bufvec *buf, off_t offset, struct fuse_file_info *fi) {
    size_t size = fuse_buf_size(buf);
    const fuse_buf &first = buf->buf[0];
    if (buf->count == 1 && buf->idx == 0 && buf->off == 0 && (first.flags & FUSE_BUF_IS_FD) == 0) {
        qvl_write_job job = {fd_of(fi), size, 0, static_cast<const char *>(first.mem), offset};
        return write_reclaiming(job, fi, "device_size: %ld; fuse_buf_size(buf): %ld\n", false);
    }
    char *copy = static_cast<char *>(malloc(size > 0 ? size : 1));
    if (copy == nullptr) return -ENOMEM;
    fuse_bufvec dst = FUSE_BUFVEC_INIT(size);
    dst.buf[0].mem = copy;
    size_t taken = 0;
    while (taken < size) {
        ssize_t n = fuse_buf_copy(&dst, buf, static_cast<fuse_buf_copy_flags>(0));
        if (n <= 0) break;
        taken += static_cast<size_t>(n);
    }
    int rc = -EIO;
    if (taken > 0 || size == 0) {
        qvl_write_job job = {fd_of(fi), taken, 0, copy, offset};
        rc = write_reclaiming(job, fi, "device_size: %ld; fuse_buf_size(buf): %ld\n", false);
    }
    free(copy);
    return rc;
}
