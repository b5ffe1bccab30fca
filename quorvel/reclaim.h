// Space reclamation: the two write handlers, and the loop that makes room for any request by
// deleting the oldest file while the device is full.
#pragma once

#include <cstdint>
#include <functional>

#include "state.h"

// Capacity of the device that holds the root (not its free space), or minus errno.
int64_t device_size();

int qvl_write(const char *path, const char *buf, size_t size, off_t offset,
              struct fuse_file_info *fi);
int qvl_write_buf(const char *path, struct fuse_bufvec *buf, off_t offset,
                  struct fuse_file_info *fi);

// Runs attempt (0 or minus errno) and, while it fails with ENOSPC, deletes the oldest file under
// the root and runs it again, one deletion per pass and one request's passes at a time; returns
// the last attempt's result. before_pass, where given, runs before each pass and gives up the
// request by returning false. When nothing is left to delete the result is ENOSPC, or the
// failed deletion's own error with deletion_errors. The deletions are the daemon's even while
// the thread acts as a caller.
int with_room(const std::function<int()> &attempt, const std::function<bool()> &before_pass = {},
              bool deletion_errors = false);
