// Modal message boxes: start-up failures, internal-check reports and the high-score table.
#include <SDL.h>

#include <cstdio>

#include "shell/box_window.h"
#include "shell/platform.h"
#include "shell/shell.h"

int (*message_box_answerer)(const char *caption, const char *text, message_box_style style);

namespace {

bool real_display() {
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && SDL_strcmp(driver, "dummy") != 0 &&
           SDL_strcmp(driver, "offscreen") != 0;
}

// SDL's own box, where the game cannot make a window of its own.
int sdl_box(SDL_Window *owner, const char *caption, const char *text, message_box_style style) {
    const SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, BOX_OK, "OK"};
    const SDL_MessageBoxButtonData cancel{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BOX_CANCEL,
                                          "Cancel"};
    const SDL_MessageBoxButtonData buttons[] = {ok, cancel};
    SDL_MessageBoxData box{};
    box.flags = style == BOX_INFORMATION_OK ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_WARNING;
    box.window = owner;
    box.title = caption;
    box.message = text;
    box.numbuttons = style == BOX_WARNING_OK_CANCEL ? 2 : 1;
    box.buttons = buttons;
    int chosen = BOX_OK;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return BOX_OK; // no display: nothing to ask
    return chosen < 0 ? (style == BOX_WARNING_OK_CANCEL ? BOX_CANCEL : BOX_OK) : chosen;
}

int show(const char *caption, const char *text, message_box_style style) {
    if (message_box_answerer != nullptr) return message_box_answerer(caption, text, style);
    // A box at start-up, before the game has its display, opens the display for itself.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !video_start())
        return sdl_box(nullptr, caption, text, style);
    // The box belongs to the game window once the window is on the screen.
    SDL_Window *owner =
        main_window != nullptr && (SDL_GetWindowFlags(main_window) & SDL_WINDOW_SHOWN) != 0
            ? main_window
            : nullptr;
    const int answer = real_display() ? box_window_run(owner, caption, text, style) : 0;
    // A display opened for a box at start-up stays open until the program ends.
    return answer != 0 ? answer : sdl_box(owner, caption, text, style);
}

} // namespace

int message_box(const char *caption, const char *text, message_box_style style) {
    // The box takes the activation from the game window: the game stands still while it is
    // up, and ticks that fall due meanwhile do not pile up behind it.
    const int32_t was_active = window_active;
    window_active = 0;
    game_active_update();
    const int answer = show(caption, text, style);
    window_active = was_active;
    game_active_update();
    return answer;
}

void fatal_warning(const char *text) {
    message_box(load_string(STRING_TITLE), text, BOX_WARNING_OK);
}

void check_report_box(const char *source, unsigned line) {
    char text[32]; // at most 31 characters
    std::snprintf(text, sizeof text, "%s line %u", source, line);
    if (message_box("Assertion Failed", text, BOX_WARNING_OK_CANCEL) == BOX_CANCEL)
        main_window_destroy();
    pause_toggle();
}
