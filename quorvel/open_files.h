// The files open through the mount: the reclamation walk passes them over (deleting one would
// lose what its holder writes later, and would free nothing until it is closed), and their
// descriptors answer for them once their name is gone. Files opened directly on the backing
// device are not known here.
#pragma once

#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

// Descriptors by the FUSE path they were opened under, kept up to date across renames. Ordered
// by path, so that a name and everything below it are two runs of neighbours, and looked up
// by a plain string without a copy.
using qvl_open_paths = std::multimap<std::string, int, std::less<>>;

struct qvl_open_handle {
    dev_t dev;
    ino_t ino;
    pid_t opener;                   // the process that opened it (its thread, as FUSE tells)
    qvl_open_paths::iterator entry; // its name, in paths
};

struct qvl_open_files {
    pthread_mutex_t lock; // guards all three; held across a deletion's last check and unlink
    std::map<std::pair<dev_t, ino_t>, int> counts; // open handles per file
    std::map<int, qvl_open_handle> handles;        // by backing descriptor
    qvl_open_paths paths;
};

void open_files_init(qvl_open_files &files);
void open_files_destroy(qvl_open_files &files);

// Records a descriptor just opened under path by the given process, and what fstat says of it
// in st. Fails with ENOENT, closing nothing, when the file lost its last name before it could
// be recorded (a deletion came in between).
int open_files_add(qvl_open_files &files, int fd, const char *path, pid_t opener,
                   struct stat &st);
// Forgets a descriptor before it is closed.
void open_files_remove(qvl_open_files &files, int fd);
// A rename through the mount: handles under the old path follow to the new one.
void open_files_renamed(qvl_open_files &files, const char *from, const char *to);
// The attributes of a file open under path whose every name is gone, for the process that
// opened it (asker is the thread that asks); 0, or -ENOENT.
int open_files_stat_unlinked(qvl_open_files &files, const char *path, pid_t asker,
                             struct stat *st);

// Called with the lock held.
bool open_files_holds(const qvl_open_files &files, dev_t dev, ino_t ino);
