// Helpers for the tests that drive the whole shell headless on SDL's dummy video driver: the
// shell started as the program starts it, the events SDL would hand it, a game brought into
// play, and a game controller plugged in as SDL sees one (which the benchmark of the event
// loop with a pad plugs in too).
#pragma once

#include <SDL.h>

// Starts the shell as the program does, with a runtime directory of its own
// (/tmp/vokmar-NAME-test-XXXXXX, removed when the test program ends), so test processes
// running side by side are not one game, and a configuration directory of its own unless the
// caller made one with config_home_fresh(). The clock, the message boxes' answers and the
// profile are the caller's to set first. A fatal failure when the shell does not start.
void shell_start_private(const char *name);

// A window event of the main window, as SDL delivers it: with the window's own id.
SDL_Event window_event(Uint8 kind);
// The same of another window (a message box, say).
SDL_Event window_event_of(SDL_Window *window, Uint8 kind);

// An active, running game with a fresh player standing still: the window shown and focused,
// not paused, a new game. A fatal failure when the game is then not active with a player.
void game_into_play();

// Waits up to within_ms for an event of the type given and takes it from the queue; true when
// one came in time.
bool event_arrives(Uint32 type, int within_ms);

// Plugs in one of SDL's virtual joysticks with the buttons and axes of a game controller, so
// that SDL maps it like any known pad; its device index, or -1 (SDL_GetError says why).
int virtual_pad_attach();
