#include "reclaim.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "deletion.h"
#include "file_handle.h"
#include "log.h"
#include "reserve.h"

int64_t device_size() {
    struct statvfs sv;
    if (fstatvfs(qvl_data()->root_fd, &sv) == -1) return -errno;
    // f_blocks counts fragments of f_frsize bytes.
    return static_cast<int64_t>(sv.f_frsize) * static_cast<int64_t>(sv.f_blocks);
}

// ---- Writing ------------------------------------------------------------------------------

// What is left of one write request. Exactly one of mem (the plain handler's data, written at
// offset) and src/dst (FUSE's buffer vectors, which advance as they are copied) is set.
struct qvl_write_job {
    int fd;
    size_t size; // the whole request
    size_t done; // bytes already on the device
    const char *mem;
    off_t offset;
    fuse_bufvec *src;
    fuse_bufvec *dst;
};

// Writes what is left; 0 when all of it is on the device, otherwise minus the errno that
// stopped it. A short count is no answer: the copy goes on until it fails.
static int write_rest(qvl_write_job &job) {
    while (job.done < job.size) {
        ssize_t n;
        if (job.mem != nullptr) {
            n = pwrite(job.fd, job.mem + job.done, job.size - job.done,
                       job.offset + static_cast<off_t>(job.done));
            if (n == -1) n = -errno;
        } else {
            n = fuse_buf_copy(job.dst, job.src, FUSE_BUF_SPLICE_NONBLOCK);
        }
        if (n < 0) return static_cast<int>(n);
        if (n == 0) return -EIO; // neither progress nor a reason: do not spin on it
        job.done += static_cast<size_t>(n);
    }
    return 0;
}

// Writes the whole request, reclaiming while the device is full; returns the byte count or
// minus errno. A pass that gives up (the request is larger than the device, or nothing could
// be deleted) ends the write with ENOSPC, or with the deletion's own result when
// deletion_errors is set; any other write error is returned as it is.
static int write_reclaiming(qvl_write_job &job, const char *pass_format, bool deletion_errors) {
    int rc = write_rest(job);
    if (rc == -ENOSPC) {
        qvl_state *state = qvl_data();
        std::vector<qvl_file_id> tried; // for the rest of this write only
        pthread_mutex_lock(&state->reclaim_lock);
        // Another writer's pass may have made room while this one waited for the lock: try
        // again before walking, so that each need costs one pass.
        while ((rc = write_rest(job)) == -ENOSPC) {
            qvl_log(LOG_INFO, pass_format, static_cast<long>(device_size()),
                    static_cast<long>(job.size));
            if (static_cast<uint64_t>(job.size) > static_cast<uint64_t>(device_size())) break;
            if (int deleted = delete_oldest(tried)) {
                if (deletion_errors) rc = deleted;
                break;
            }
        }
        pthread_mutex_unlock(&state->reclaim_lock);
    }
    if (rc == 0) reserve_note_write(*qvl_data());
    return rc == 0 ? static_cast<int>(job.size) : rc;
}

int qvl_write(const char *, const char *buf, size_t size, off_t offset, struct fuse_file_info *fi) {
    qvl_write_job job = {fd_of(fi), size, 0, buf, offset, nullptr, nullptr};
    return write_reclaiming(job, "device_size: %ld; size: %ld\n", true);
}

int qvl_write_buf(const char *, struct fuse_bufvec *buf, off_t offset, struct fuse_file_info *fi) {
    size_t size = fuse_buf_size(buf);
    fuse_bufvec dst = descriptor_bufvec(fd_of(fi), size, offset);
    qvl_write_job job = {fd_of(fi), size, 0, nullptr, offset, buf, &dst};
    return write_reclaiming(job, "device_size: %ld; fuse_buf_size(buf): %ld\n", false);
}
