// The walk that finds the oldest files under the root: one pass over the tree yields the K
// oldest by modification time (seconds and nanoseconds; equal times by path), in bounded
// memory, with one directory open at a time and no recursion, so neither depth nor width of
// the tree can exhaust descriptors or the stack. It never follows a symbolic link, never
// crosses a mount point (another file system or a bind mount of the same one) and never
// stats through one, so a stopped file system mounted below the root cannot stall it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

// A directory below the root, as the path of names that led to it. Candidates in one
// directory share it, so a deep tree costs one record per level, not one path per file.
struct qvl_dir_node {
    std::shared_ptr<qvl_dir_node> parent; // null for the root
    std::string name;                     // "" for the root
};

// A file by what it is rather than by a name.
struct qvl_file_id {
    dev_t dev;
    ino_t ino;
};

// One file the walk found, with what the deletion checks again.
struct qvl_found {
    std::shared_ptr<qvl_dir_node> dir;
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {};
    off_t size = 0;
    bool frees_space = false; // it holds blocks; an empty file frees only its inode
};

// The oldest files, oldest last (so the next one is taken from the back).
using qvl_found_list = std::vector<qvl_found>;

struct qvl_walk_result {
    qvl_found_list holding; // files that hold blocks, at most the walk's limit of them
    qvl_found_list empty;   // files that hold none, at most a quarter of that limit
};

// A path below the root as FUSE writes it ("/a/b/name").
std::string found_path(const qvl_found &f);
std::string dir_path(const qvl_dir_node *dir);
// A directory record for a FUSE path's directory part ("/a/b/name" -> "/a/b").
std::shared_ptr<qvl_dir_node> dir_of_path(const std::string &path);
const char *last_name(const std::string &path);

// Strictly older: by modification time, then by path.
bool older(const qvl_found &a, const qvl_found &b);

// The mount that a descriptor (or a name in a directory) is on; 0 when it cannot be told.
uint64_t mount_id(int dirfd, const char *name);

struct qvl_state;

// Walks the tree under the state's root and keeps the `limit` oldest files that are not
// open through the mount. 0, or the errno that kept the root itself from being read.
int walk_oldest(qvl_state &state, size_t limit, qvl_walk_result &result);
