// Shows one message box of the game's, as start-up shows its warnings (no game window yet),
// and prints the answer: "answer N". Usage: box_show STYLE CAPTION TEXT, with STYLE one of
// ok, ok-cancel, information.
#include <cstdio>
#include <cstring>

#include "shell/platform.h"
#include "shell/shell.h"

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: box_show ok|ok-cancel|information CAPTION TEXT\n");
        return 2;
    }
    const message_box_style style = std::strcmp(argv[1], "ok-cancel") == 0 ? BOX_WARNING_OK_CANCEL
                                    : std::strcmp(argv[1], "information") == 0 ? BOX_INFORMATION_OK
                                                                               : BOX_WARNING_OK;
    if (!string_cache_allocate()) return 1;
    std::printf("answer %d\n", message_box(argv[2], argv[3], style));
    return 0;
}
