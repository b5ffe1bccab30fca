// Vokmar: a downhill game for the desktop.
#include "shell/shell.h"
#include "shell/sound.h"

int main(int argc, char **argv) {
    sound_off_from_command_line(argc, argv);
    return vok_main();
}
