/*
 * Sorts the program's arguments into what quorvel needs and what FUSE is handed, and prints the
 * usage, help and version texts. The parser walks argv once, filling a qvl_command_line with the
 * two paths, the flags and the argument list for FUSE; each -o list is first filtered so that
 * quorvel's own options do not reach FUSE. Many entries of that record point into argv or into
 * strings the record holds, so both must outlive its use. The help text ends with FUSE's own
 * option list, obtained by running FUSE with standard error redirected.
 */
#include "command_line.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state.h"
#include "version.h"

static const char usage_line[] = "usage:  quorvel [FUSE and mount options] rootDir mountPoint\n";

// Takes what quorvel itself must know from one -o list, read as FUSE reads it: options split at
// commas, a backslash taking the next character as it is (or three octal digits as one), so
// that no spelling FUSE accepts passes unseen. quorvel's own options (allow_suid, allow_dev,
// reserve=) are taken out; the list FUSE is to see is returned as written, less those.
static std::string take_option_list(const char *list, qvl_command_line &cl) {
    std::string rest;
    for (const char *p = list;;) {
        const char *raw = p;
        std::string option;
        // Here option collects the decoded text, used only for comparing, while raw to p stays the
        // spelling as typed. An escaped comma is consumed inside the loop and so does not end the
        // option.
        for (; *p != '\0' && *p != ','; p++) {
            if (p[0] == '\\' && p[1] != '\0') {
                p++;
                // The first digit stops at 3 so the value fits one byte: \377 is 255, and \054 is
                // 0 + 40 + 4 = 44, a comma that joins the option instead of splitting the list. A
                // NUL fails its digit test, which ends the condition before anything past it is
                // read.
                if (p[0] >= '0' && p[0] <= '3' && p[1] >= '0' && p[1] <= '7' && p[2] >= '0' &&
                    p[2] <= '7') {
                    option += static_cast<char>((p[0] - '0') * 64 + (p[1] - '0') * 8 + (p[2] - '0'));
                    // Skips two digits; the loop's own p++ passes the third.
                    p += 2;
                    continue;
                }
            }
            option += *p;
        }
        static const char reserve[] = "reserve=";
        bool is_reserve = option.rfind(reserve, 0) == 0;
        bool own = option == "allow_suid" || option == "allow_dev" || is_reserve;
        // A value that does not parse is remembered by its place in the list and makes
        // parse_command_line fail; a later valid reserve= does not clear it.
        if (is_reserve && !parse_reserve(option.c_str() + strlen(reserve), cl.reserve))
            cl.bad_reserve = raw;
        if (option == "allow_other") cl.allow_other = true;
        if (option == "allow_suid") cl.allow_suid = true;
        if (option == "allow_dev") cl.allow_dev = true;
        if (option == "debug") cl.foreground = true;
        // Both spellings still go on to FUSE; the last one given decides keep_pages.
        if (option == "auto_cache" || option == "noauto_cache")
            cl.keep_pages = option == "auto_cache";
        if (!own) {
            if (!rest.empty()) rest += ',';
            // Copied with its backslashes, because FUSE decodes the list again. For example,
            // "allow_other,reserve=5%,debug" leaves "allow_other,debug".
            rest.append(raw, p);
        }
        // Tested before the step over the comma, so p never moves past the terminating NUL.
        if (*p == '\0') break;
        p++;
    }
    return rest;
}

// An -o list for FUSE, kept alive by the command line record; none if nothing is left of it.
static void add_option_list(const char *list, qvl_command_line &cl) {
    std::string rest = take_option_list(list, cl);
    if (rest.empty()) return;
    // Static and writable: options keeps a pointer to it after this call returns.
    static char opt_flag[] = "-o";
    cl.kept.push_back(rest);
    cl.options.push_back(opt_flag);
    // Points into the string held in kept, not into the local rest, which is gone on return; that
    // string must stay at its address while options is in use.
    cl.options.push_back(cl.kept.back().data());
}

// False unless exactly two paths were given and every reserve= parsed. Help and version requests
// are recorded even when the result is false, as with "-h" alone, so a caller has to look at those
// flags before treating false as a usage error.
bool parse_command_line(int argc, char **argv, qvl_command_line &cl) {
    bool paths_only = false; // after "--"
    int paths = 0;
    for (int i = 1; i < argc; i++) {
        char *arg = argv[i];
        // A lone "-" counts as a path.
        if (paths_only || arg[0] != '-' || arg[1] == '\0') {
            if (paths == 0) cl.root = arg;
            if (paths == 1) cl.mount_point = arg;
            // Surplus paths are counted but not stored, so a third one fails the final test.
            paths++;
        } else if (strcmp(arg, "--") == 0) {
            paths_only = true;
        } else if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0 ||
                   strcmp(arg, "-ho") == 0) {
            cl.help = true;
        } else if (strcmp(arg, "-V") == 0 || strcmp(arg, "--version") == 0) {
            cl.version = true;
        } else if (strcmp(arg, "-o") == 0) {
            // A closing -o has no list to read.
            if (i + 1 == argc) return false;
            add_option_list(argv[++i], cl);
        } else if (strncmp(arg, "-o", 2) == 0) {
            add_option_list(arg + 2, cl);
        } else {
            // These two matter to both sides, so they are noted here and still forwarded.
            if (strcmp(arg, "-f") == 0 || strcmp(arg, "-d") == 0) cl.foreground = true;
            cl.options.push_back(arg);
        }
    }
    return paths == 2 && cl.bad_reserve == nullptr;
}

void qvl_usage() {
    fputs(usage_line, stderr);
    exit(1);
}

// FUSE prints its own option list on standard error; it is sent where quorvel's part went.
static void fuse_prints(const char *program, const char *flag) {
    // Empties the buffer first, so that quorvel's help comes out ahead of what FUSE writes to the
    // same descriptor.
    fflush(stdout);
    int saved = dup(STDERR_FILENO);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    static const struct fuse_operations none = {};
    char *args[] = {const_cast<char *>(program), const_cast<char *>(flag), nullptr};
    fuse_main_real(2, args, &none, sizeof none, nullptr);
    // Both streams are flushed while standard error still leads to standard output; text left in a
    // buffer would otherwise go to the restored descriptor.
    fflush(stdout);
    fflush(stderr);
    // If dup failed there is nothing to restore, and standard error stays on standard output.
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
          "    -o allow_other         let every local user use the mount; when quorvel runs\n"
          "                           as root, every request then runs as its caller, so new\n"
          "                           files belong to their creators; set-user-ID programs\n"
          "                           and device nodes stay off (nosuid,nodev), whatever the\n"
          "                           other options say, unless these two allow them:\n"
          "    -o allow_suid          honour set-user-ID and set-group-ID bits under the root\n"
          "    -o allow_dev           let device nodes under the root be opened\n"
          "    -o reserve=SIZE        keep SIZE bytes free (K, M, G, T: powers of 1024), or\n"
          "    -o reserve=N%          N % of the device: below it the oldest files are deleted\n"
          "                           in the background; 0 (default): only when a write finds\n"
          "                           the device full\n"
          "Always on: default_permissions, use_ino, readdir_ino and write requests of up to\n"
          "1 MiB (big_writes; 128 KiB with -s).\n"
          "On unless turned off: auto_cache with ac_attr_timeout=0 (a file's pages stay\n"
          "cached across opens while its size and modification time stay; noauto_cache)\n"
          "and splice_write (no_splice_write).\n"
          "\n",
          stdout);
    fuse_prints(program, "-ho");
}

void print_version(const char *) {
    int fuse = fuse_version();
    // The library packs its version as major times ten plus minor: 29 prints as 2.9.
    printf("quorvel %s\nFUSE library version: %d.%d\n", TREE_VERSION, fuse / 10, fuse % 10);
}
