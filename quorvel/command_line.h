// The command line as FUSE tools take it: FUSE's options before, between or after the two
// paths (mount.fuse, and so fstab, puts them after), plus help and version.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "reserve.h"

struct qvl_command_line {
    const char *root = nullptr;
    const char *mount_point = nullptr;
    std::vector<char *> options; // FUSE's options in the order given, each with its argument
    std::list<std::string> kept; // the -o lists in options, as FUSE is to see them
    bool help = false;
    bool version = false;
    bool foreground = false;  // -f, or debugging: the log stays on standard error
    bool allow_other = false; // asked for in some -o list
    qvl_reserve reserve;      // -o reserve=SIZE or reserve=N%, which FUSE is not given
    const char *bad_reserve = nullptr; // a reserve value that is neither
    bool allow_suid = false;  // quorvel's own: set-user-ID programs work on a shared mount
    bool allow_dev = false;   // quorvel's own: device nodes work on a shared mount
    bool keep_pages = true;   // FUSE's auto_cache, unless -o noauto_cache comes after it
};

// False when the command line names no root and mount point (or more paths, or an -o
// without its list, or a bad reserve); help and version are recognised either way.
bool parse_command_line(int argc, char **argv, qvl_command_line &cl);

// The usage line on standard error, and exit status 1.
[[noreturn]] void qvl_usage();

// quorvel's usage and options, then FUSE's option list; quorvel's version, then the FUSE
// library's. Both on standard output.
void print_help(const char *program);
void print_version(const char *program);
