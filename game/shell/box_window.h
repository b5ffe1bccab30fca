// The message box as a window of the game's own: the caption as its title, the text in the
// panel's font, a warning or information sign, and OK (or OK and Cancel) buttons.
#pragma once

#include "shell/platform.h"

struct SDL_Window;

// Shows the box until it is answered and returns BOX_OK or BOX_CANCEL; 0 when no window can
// be made (the caller then has another way to ask). With an owner the box is transient for it
// and modal: the owner keeps being repainted from its window surface while the box is up, and
// input aimed at it is dropped, never played after the box closes; every other event of the
// owner waits and is handled, in order, once the box is gone.
int box_window_run(SDL_Window *owner, const char *caption, const char *text,
                   message_box_style style);
