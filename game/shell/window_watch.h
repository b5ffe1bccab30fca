// The game's windows on an X server may go while the game still holds them: destroyed from
// outside (a tool, a session ending), or, for a window the game has just destroyed itself,
// still named by a message on its way (SDL wakes its waiting event loop from other threads by
// sending a message to one of the game's windows over a second display connection). The
// server answers either with an error, which by default ends the program with status 1. This
// watch forgives the errors about windows that are gone and tells the game when its main
// window was destroyed by someone else, so that it ends as if closed.
#pragma once

#include <cstdint>

struct SDL_Window;
union SDL_Event;

// After SDL's video has started: the error handler in place and the window system's own
// events asked for. Nothing without an X display.
void window_watch_start();
// A window of the game's (the main window or a box), from its creation on.
void window_watch_add(SDL_Window *window);
// True once the window has been destroyed by someone other than the game.
bool window_lost(SDL_Window *window);
// Before the game destroys a window of its own: SDL hides a window before destroying it and
// waits for the server's notice that it is unmapped, which a window destroyed from outside
// never sends; for such a window the notice is given here.
void window_watch_release(SDL_Window *window);
// True when the game's end is to leave the display connections open for the process's end to
// close (on X, once the watch is in place).
bool window_watch_keeps_display();
// Takes the window system's own events (SDL_SYSWMEVENT), which nothing else needs, noting a
// window destroyed from outside; true when e was one.
bool window_watch_event(const SDL_Event &e);
