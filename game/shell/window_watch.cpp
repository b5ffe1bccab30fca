// Watching the game's X windows for their loss: an X error handler and the destroy notices.
#include "shell/window_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

namespace {

// The windows the game made last; an X id is not given to another window of the same client
// before its id range wraps, so a late notice about one of them is about it. The watch is
// read on whichever thread reads the display, hence atomics.
constexpr unsigned WATCHED = 16;
std::atomic<unsigned long> watched[WATCHED];
std::atomic<bool> destroyed[WATCHED];
std::atomic<unsigned> next_slot;
bool started;

XErrorHandler previous_handler;

int slot_of(unsigned long xid) {
    if (xid == 0) return -1;
    for (unsigned i = 0; i < WATCHED; ++i)
        if (watched[i] == xid) return static_cast<int>(i);
    return -1;
}

unsigned long xid_of(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

// An error naming a window the server no longer has says only that the window has gone: one
// of the game's, or one SDL asks about on its behalf (the window manager's frame around a
// window destroyed from outside, which SDL looks up as it handles the last notices about it).
// Nothing the game asked of such a window can matter any more. Every other error is a real
// fault and goes where it went before.
int error_handler(Display *display, XErrorEvent *error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

} // namespace

void window_watch_start() {
    if (started) return;
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
    started = true;
    previous_handler = XSetErrorHandler(error_handler);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool window_watch_keeps_display() {
    return started;
}

void window_watch_add(SDL_Window *window) {
    if (!started) return;
    const unsigned long xid = xid_of(window);
    if (xid == 0 || slot_of(xid) >= 0) return;
    const unsigned slot = next_slot++ % WATCHED;
    destroyed[slot] = false;
    watched[slot] = xid;
}

bool window_lost(SDL_Window *window) {
    if (!started || window == nullptr) return false;
    const int slot = slot_of(xid_of(window));
    return slot >= 0 && destroyed[slot];
}

void window_watch_release(SDL_Window *window) {
    if (!window_lost(window)) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XEvent notice{};
    notice.xunmap.type = UnmapNotify;
    notice.xunmap.send_event = True;
    notice.xunmap.display = info.info.x11.display;
    notice.xunmap.event = info.info.x11.window;
    notice.xunmap.window = info.info.x11.window;
    XPutBackEvent(info.info.x11.display, &notice);
}

bool window_watch_event(const SDL_Event &e) {
    if (e.type != SDL_SYSWMEVENT) return false;
    const SDL_SysWMmsg *msg = e.syswm.msg;
    if (msg != nullptr && msg->subsystem == SDL_SYSWM_X11 &&
        msg->msg.x11.event.type == DestroyNotify) {
        const int slot = slot_of(msg->msg.x11.event.xdestroywindow.window);
        if (slot >= 0) destroyed[slot] = true;
    }
    return true;
}
