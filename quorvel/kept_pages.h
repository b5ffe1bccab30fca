// Which files the kernel may serve at an open from the pages it cached before. FUSE's
// auto_cache judges that by what the library last heard of a file's size and modification
// time, and for a file created through the mount it has heard nothing it can use by the first
// open after the writes: it drops the pages at that open, rightly, and at the next one as
// well, so a recording played back twice went through the daemon both times. Each path's state
// at its last open or creation through the mount is kept here instead.
#pragma once

#include <sys/stat.h>

// Whether the file just opened under path, of which fstat said st, is as it was at the last
// open or creation of path through the mount: the same device, inode, size and modification
// time to the nanosecond. Records its state for the next open either way.
bool unchanged_since_last_open(const char *path, const struct stat &st);
