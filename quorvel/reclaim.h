// Space reclamation on write: the two write handlers, which delete the oldest file and write
// again while the device is full.
#pragma once

#include <cstdint>

#include "state.h"

// Capacity of the device that holds the root (not its free space), or minus errno.
int64_t device_size();

int qvl_write(const char *path, const char *buf, size_t size, off_t offset,
              struct fuse_file_info *fi);
int qvl_write_buf(const char *path, struct fuse_bufvec *buf, off_t offset,
                  struct fuse_file_info *fi);
