#include "command_line.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state.h"
#include "version.h"

static const char usage_line[] = "usage:  quorvel [FUSE and mount options] rootDir mountPoint\n";

// Notes what quorvel itself must know from one -o list.
static void scan_option_list(const char *list, qvl_command_line &cl) {
    for (const char *p = list; *p != '\0';) {
        size_t len = strcspn(p, ",");
        if (len == strlen("allow_other") && strncmp(p, "allow_other", len) == 0)
            cl.allow_other = true;
        if (len == strlen("debug") && strncmp(p, "debug", len) == 0) cl.foreground = true;
        p += len;
        if (*p == ',') p++;
    }
}

bool parse_command_line(int argc, char **argv, qvl_command_line &cl) {
    bool paths_only = false; // after "--"
    int paths = 0;
    for (int i = 1; i < argc; i++) {
        char *arg = argv[i];
        if (paths_only || arg[0] != '-' || arg[1] == '\0') {
            if (paths == 0) cl.root = arg;
            if (paths == 1) cl.mount_point = arg;
            paths++;
        } else if (strcmp(arg, "--") == 0) {
            paths_only = true;
        } else if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0 ||
                   strcmp(arg, "-ho") == 0) {
            cl.help = true;
        } else if (strcmp(arg, "-V") == 0 || strcmp(arg, "--version") == 0) {
            cl.version = true;
        } else if (strcmp(arg, "-o") == 0) {
            if (i + 1 == argc) return false;
            cl.options.push_back(arg);
            cl.options.push_back(argv[++i]);
            scan_option_list(argv[i], cl);
        } else {
            if (strncmp(arg, "-o", 2) == 0) scan_option_list(arg + 2, cl);
            if (strcmp(arg, "-f") == 0 || strcmp(arg, "-d") == 0) cl.foreground = true;
            cl.options.push_back(arg);
        }
    }
    return paths == 2;
}

void qvl_usage() {
    fputs(usage_line, stderr);
    exit(1);
}

// FUSE prints its own option list on standard error; it is sent where quorvel's part went.
static void fuse_prints(const char *program, const char *flag) {
    fflush(stdout);
    int saved = dup(STDERR_FILENO);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    static const struct fuse_operations none = {};
    char *args[] = {const_cast<char *>(program), const_cast<char *>(flag), nullptr};
    fuse_main_real(2, args, &none, sizeof none, nullptr);
    fflush(stdout);
    fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
}

void print_help(const char *program) {
    fputs(usage_line, stdout);
    fputs("\n"
          "Mirrors rootDir at mountPoint. When a write finds the device full, the oldest file\n"
          "under rootDir is deleted and the write goes on. The options may also follow the\n"
          "two paths, as mount.fuse and /etc/fstab place them.\n"
          "\n"
          "quorvel options:\n"
          "    -h   --help            print this help and FUSE's options, then exit\n"
          "    -V   --version         print the versions of quorvel and FUSE, then exit\n"
          "    -f                     stay in the foreground and log on standard error only;\n"
          "                           in the background the log also goes to the system log\n"
          "                           (facility daemon, ident quorvel)\n"
          "    -o allow_other         let every local user use the mount; quorvel then adds\n"
          "                           default_permissions, and new files belong to their\n"
          "                           creators when quorvel runs as root\n"
          "Always on: use_ino, readdir_ino and 128 KiB write requests (big_writes).\n"
          "On unless turned off: auto_cache with ac_attr_timeout=0 (a file's pages stay\n"
          "cached across opens while its size and modification time stay; noauto_cache)\n"
          "and splice_write (no_splice_write).\n"
          "\n",
          stdout);
    fuse_prints(program, "-ho");
}

void print_version(const char *) {
    int fuse = fuse_version();
    printf("quorvel %s\nFUSE library version: %d.%d\n", TREE_VERSION, fuse / 10, fuse % 10);
}
