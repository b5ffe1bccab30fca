// The kernel's cache of names: a file that reclamation deletes has a name the kernel may still
// hold as an existing file for as long as entry_timeout says, and a program that creates the
// name again in that time would be told that no such file exists. The daemon tells the kernel
// to drop such names at once.
//
// FUSE 2.9's high-level library offers nothing for this (its fuse_invalidate does nothing):
// the kernel is told by node id, and the library keeps the node ids of everything but the root
// to itself. So only names directly in the root can be dropped; a name deeper down stays
// until its entry_timeout runs out.
#pragma once

struct qvl_state;

// The thread that tells the kernel: started in the file system's init, stopped once the
// request loop is over, before the channel to the kernel goes (FUSE's destroy comes too
// late). A request must not tell the kernel itself: the kernel takes the directory's lock
// first, which the request that is being served may hold.
void kernel_names_start(qvl_state &state);
void kernel_names_stop(qvl_state &state);

// After a deletion that no request through the mount asked for: path is below the root
// ("/name", or "/dir/name"), as FUSE writes its paths. The second form is for the daemon's own
// threads, which serve no request and so have no request's state.
void qvl_forget_name(const char *path);
void qvl_forget_name(qvl_state &state, const char *path);
