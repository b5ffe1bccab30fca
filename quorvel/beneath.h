// Resolution beneath the root: a FUSE path becomes the directory that holds the object (a
// descriptor reached from the root without following any symbolic link) and the object's
// last name, for the *at call that acts on it. A swapped component gives an error, never an
// object outside the root; the root's own path plays no part, so any path the kernel hands
// over resolves, however long.
#pragma once

#include <string>

struct qvl_at {
    int dirfd;        // the directory that holds the object
    const char *name; // the object's name in it ("." for the root itself)
    bool owned;       // dirfd was opened for this request and is closed by beneath_done
};

// Probes once, at start-up, whether the kernel can resolve beneath a descriptor in one call.
bool beneath_probe(int root_fd);

// 0 and at filled, or minus errno (ELOOP where a symbolic link stands in the directory part).
int beneath(const char *path, qvl_at &at);
void beneath_done(qvl_at &at);

struct qvl_state;

// The directory at dir ("/a/b", or "" for the root) as an O_PATH descriptor, reached from the
// root without following a symbolic link and without crossing into another mount; -1 with
// errno set otherwise. For the reclamation, which must never act across a mount point.
int open_dir_beneath(const qvl_state &state, const std::string &dir);
