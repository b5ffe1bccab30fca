/*
 * Brings the real shell up in private directories and feeds it hand-made SDL events.
 * shell_start_private comes first, because the environment must be set before shell_start and the
 * other helpers need its window; game_into_play then takes the shell to a running game. The ASSERT
 * macros leave just the helper they stand in, so a caller has to check for a fatal failure itself
 * before going on.
 */
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/platform.h"
#include "shell/shell.h"
#include "support/scores_fixture.h"
#include "world/actor.h"

namespace {

std::string runtime_made;

void runtime_remove() {
    std::error_code ignored;
    std::filesystem::remove_all(runtime_made, ignored);
}

} // namespace

void shell_start_private(const char *name) {
    std::string runtime = std::string("/tmp/vokmar-") + name + "-test-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer.
    ASSERT_NE(mkdtemp(runtime.data()), nullptr);
    if (runtime_made.empty()) std::atexit(runtime_remove);
    runtime_made = runtime;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // What the shell writes to the profile goes to a directory of the test's own, unless the
    // test has given it one already.
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // rfind from position 0 tests for a prefix. A directory from config_home_fresh is kept; an
    // unset variable or another path, such as the user's own configuration, is replaced.
    if (config == nullptr || std::string(config).rfind("/tmp/vokmar-config-", 0) != 0)
        config_home_fresh();
    ASSERT_TRUE(shell_start());
}

SDL_Event window_event_of(SDL_Window *window, Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.windowID = SDL_GetWindowID(window);
    // A size event carries the width and height in data1 and data2; for other kinds they stay
    // zero.
    if (kind == SDL_WINDOWEVENT_SIZE_CHANGED) SDL_GetWindowSize(window, &e.window.data1, &e.window.data2);
    return e;
}

SDL_Event window_event(Uint8 kind) {
    return window_event_of(main_window, kind);
}

void game_into_play() {
    ASSERT_NE(main_window, nullptr);
    main_window_event(window_event(SDL_WINDOWEVENT_SHOWN));
    main_window_event(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
    // The call is a toggle, so on a game that is not paused it would do the opposite.
    if (paused) pause_toggle();
    game_restart();
    ASSERT_TRUE(game_active);
    ASSERT_NE(player_actor, nullptr);
}

bool event_arrives(Uint32 type, int within_ms) {
    for (int waited = 0;; waited += 20) {
        SDL_PumpEvents();
        SDL_Event e;
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, type, type) == 1) return true;
        // The queue is looked at before the time, so within_ms 0 still gets one look. With 50 it
        // looks after 0, 20, 40 and 60 ms.
        if (waited >= within_ms) return false;
        SDL_Delay(20);
    }
}

int virtual_pad_attach() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "virtual pad";
    return SDL_JoystickAttachVirtualEx(&d);
}
