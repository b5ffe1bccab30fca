// Vokmar: a downhill game for the desktop.
#include <cstdio>
#include <cstring>

#include "shell/shell.h"
#include "shell/sound.h"
#include "version.h"

namespace {

const char help_text[] =
    "Usage: vokmar [nosound]\n"
    "A downhill game: steer a figure down an endless slope with the mouse, the keyboard or a\n"
    "gamepad.\n"
    "\n"
    "  nosound    play without sound (the one word, in any case)\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Keys: arrows, Home, End, Page Up/Down, Insert (or the keypad) steer and hop; F2 new game,\n"
    "F3 pause, F11 or Alt+Enter full screen, Esc minimise, f fast mode, m sound off/on,\n"
    "g the rival: your best run of the slalom or the tree slalom, skiing beside you.\n"
    "The keys can be changed in the [Keys] section of zindle.ini.\n"
    "\n"
    "Runs, gamepad and files: man vokmar\n";

// The two informational options stand alone on the command line, like the one game option;
// they answer before anything of the desktop is touched, so they work without a display.
bool answered_on_terminal(int argc, char **argv) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("vokmar " TREE_VERSION "\n", stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(help_text, stdout);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (answered_on_terminal(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
    sound_off_from_command_line(argc, argv);
    return vok_main();
}
