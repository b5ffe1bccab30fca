// The desktop shell driven headless: SDL's dummy video driver gives a real window object and
// events are handed to the shell as the event loop would.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "play/keys.h"
#include "play/motion.h"
#include "play/player.h"
#include "play/runs.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "sim/tick.h"
#include "support/shell_fixture.h"
#include "world/actor.h"
#include "world/camera.h"

namespace {

uint32_t clock_now = 100000;
std::vector<std::string> boxes;
int box_answer = BOX_OK;

class ShellEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        clock_override = &clock_now;
        message_box_answerer = [](const char *caption, const char *, message_box_style) {
            boxes.emplace_back(caption);
            return box_answer;
        };
        ASSERT_NO_FATAL_FAILURE(shell_start_private("shell"));
    }
    void TearDown() override { shell_finish(); }
};

const testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(new ShellEnvironment);

void send(const SDL_Event &e) {
    main_window_event(e);
}

// An active, running game with a fresh player standing still.
class Shell : public testing::Test {
  protected:
    void SetUp() override {
        boxes.clear();
        box_answer = BOX_OK;
        ASSERT_NO_FATAL_FAILURE(game_into_play());
        ASSERT_TRUE(timer_running);
        check_report_count = 0;
    }
};

const char *title() {
    return SDL_GetWindowTitle(main_window);
}

struct pose {
    int32_t appearance;
    int16_t dx, dy, dz;
    bool operator==(const pose &) const = default;
};

pose player_pose() {
    return {player_actor->appearance, player_actor->dx, player_actor->dy, player_actor->dz};
}

void set_pose(int32_t appearance, int16_t dx, int16_t dy) {
    actor_set_appearance(player_actor, appearance);
    player_actor->dx = dx;
    player_actor->dy = dy;
    player_actor->dz = 0;
}

TEST_F(Shell, EveryControlKeyRunsItsControlInBothNumberLockStates) {
    const struct {
        int key;
        void (*control)();
    } table[] = {
        {33, player_face_right},
        {105, player_face_right},
        {34, player_face_down_right},
        {99, player_face_down_right},
        {35, player_face_down_left},
        {97, player_face_down_left},
        {36, player_face_left},
        {103, player_face_left},
        {37, player_turn_left},
        {100, player_turn_left},
        {38, player_up},
        {104, player_up},
        {39, player_turn_right},
        {102, player_turn_right},
        {40, player_down},
        {98, player_down},
        {45, player_hop},
        {96, player_hop},
    };
    // From a few starting poses the key must do exactly what its control does.
    const int32_t starts[] = {0, 3, 6, 2};
    for (const auto &row : table) {
        for (int32_t start : starts) {
            set_pose(start, 1, 3);
            row.control();
            const pose by_control = player_pose();
            set_pose(start, 1, 3);
            key_down(row.key);
            EXPECT_EQ(player_pose(), by_control) << "key " << row.key << " from " << start;
        }
    }
    // Keys without a control, keypad 5 among them, change nothing.
    for (int key : {12, 101, 65, 32, 9}) {
        set_pose(0, 1, 3);
        key_down(key);
        EXPECT_EQ(player_pose(), (pose{0, 1, 3, 0})) << key;
    }
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(Shell, SdlKeysBecomeTheirGameKeyCodes) {
    const struct {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        int mod;
        int expected;
    } rows[] = {
        // The keypad's keys are those of their actions with the number lock on or off.
        {SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NUM, 40},
        {SDL_SCANCODE_KP_2, SDLK_DOWN, 0, 40},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, 36},
        {SDL_SCANCODE_KP_7, SDLK_HOME, 0, 36},
        {SDL_SCANCODE_KP_0, SDLK_INSERT, 0, 45},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, 0, 0},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, 0},
        {SDL_SCANCODE_F, SDLK_f, 0, KEY_FAST_MODE},
        {SDL_SCANCODE_G, SDLK_g, 0, KEY_RIVAL},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 37},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 33},
        {SDL_SCANCODE_F2, SDLK_F2, 0, 113},
        {SDL_SCANCODE_F3, SDLK_F3, 0, 114},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 27},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, 13},
        {SDL_SCANCODE_F11, SDLK_F11, 0, 122},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, 122}, // Alt+Enter: full screen, no restart
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT | KMOD_NUM, 122},
        {SDL_SCANCODE_M, SDLK_m, 0, KEY_MUTE},
        {SDL_SCANCODE_M, SDLK_m, KMOD_LSHIFT, KEY_MUTE},
        {SDL_SCANCODE_A, SDLK_a, 0, 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(game_key_of(r.scancode, r.keycode, r.mod), r.expected) << r.expected;
}

TEST_F(Shell, ACrashedOrTumblingFigureIgnoresControlsButNotShellKeys) {
    for (int32_t fallen : {11, 17}) {
        set_pose(fallen, 0, 0);
        for (int key : {37, 39, 40, 38, 45, 98}) {
            key_down(key);
            EXPECT_EQ(player_actor->appearance, fallen) << key;
        }
        key_down(114); // F3 pauses
        EXPECT_TRUE(paused);
        key_down(114);
        EXPECT_FALSE(paused);
        actor *before = player_actor;
        key_down(13); // Enter with a player: nothing
        EXPECT_EQ(player_actor, before);
        set_pose(fallen, 0, 0);
        key_down(113); // F2 starts a new game
        ASSERT_NE(player_actor, nullptr);
        EXPECT_NE(player_actor->appearance, fallen);
    }
}

TEST_F(Shell, InputWhileInactiveDoesNothing) {
    send(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(game_active);
    EXPECT_FALSE(timer_running);
    set_pose(3, 0, 0);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F3;
    key.key.keysym.sym = SDLK_F3;
    send(key);
    EXPECT_FALSE(paused);
    key.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    key.key.keysym.sym = SDLK_RIGHT;
    send(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "x");
    const int16_t x = player_actor->x;
    send(text);
    EXPECT_EQ(player_actor->x, x);
    EXPECT_EQ(player_actor->appearance, 3);
}

TEST_F(Shell, CharactersNudgeToggleRedrawAndStep) {
    const struct {
        char c;
        int dx, dy;
    } nudges[] = {{'X', -2, 0}, {'x', 2, 0}, {'Y', 0, -2}, {'y', 0, 2}, {'z', 0, 0}, {'F', 0, 0}};
    for (const auto &n : nudges) {
        const int16_t x = player_actor->x, y = player_actor->y;
        character(n.c);
        EXPECT_EQ(player_actor->x, x + n.dx) << n.c;
        EXPECT_EQ(player_actor->y, y + n.dy) << n.c;
    }
    // Fast mode is a key of its own now: its character alone changes nothing, or a press of
    // the key, which also types the character, would switch it twice.
    const bool fast = fast_mode;
    character('f');
    EXPECT_EQ(fast_mode, fast);
    key_down(game_key_of(SDL_SCANCODE_F, SDLK_f, 0));
    EXPECT_NE(fast_mode, fast);
    key_down(game_key_of(SDL_SCANCODE_F, SDLK_f, 0));
    EXPECT_EQ(fast_mode, fast);

    // 't' runs exactly one tick, also while paused.
    pause_toggle();
    ASSERT_TRUE(paused);
    clock_now += 40;
    character('t');
    EXPECT_EQ(current_tick_time, clock_now);
    const uint32_t after_one = current_tick_time;
    clock_now += 40;
    tick_callback(); // the timer is stopped: a late tick does nothing
    EXPECT_EQ(current_tick_time, after_one);
    pause_toggle();
}

TEST_F(Shell, ThePointerSteersOnlyAfterItsPlaceIsKnown) {
    send(window_event(SDL_WINDOWEVENT_SIZE_CHANGED));
    EXPECT_FALSE(pointer_known);
    set_pose(0, 0, 4);
    const int16_t left_x = static_cast<int16_t>(view_origin_x - 200);
    const int16_t below_y = static_cast<int16_t>(view_origin_y + 40);
    pointer_move(left_x, below_y);
    EXPECT_TRUE(pointer_known);
    EXPECT_EQ(player_actor->appearance, 0) << "the first move after a resize only records";
    pointer_move(left_x, below_y);
    EXPECT_EQ(player_actor->appearance, 0) << "the same place again changes nothing";
    pointer_move(static_cast<int16_t>(left_x - 1), below_y);
    set_pose(player_actor->appearance, 0, 4);
    player_steer(static_cast<int16_t>(left_x - 1), below_y);
    const int32_t steered = player_actor->appearance;
    EXPECT_NE(steered, 0) << "a pointer far to the left turns the figure";
}

TEST_F(Shell, TheClickThatActivatesTheWindowOnlyActivatesIt) {
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    send(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    set_pose(0, 0, 4);
    send(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
    clock_now += 20;
    send(click); // the press that brought the window forward
    EXPECT_EQ(player_actor->appearance, 0) << "no jump";
    EXPECT_EQ(player_actor->dz, 0);
    clock_now += 20;
    send(click); // the next one is a click of the game's
    EXPECT_EQ(player_actor->appearance, POSE_JUMP);

    // A click long after the window became active is the game's too.
    set_pose(0, 0, 4);
    send(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    send(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
    clock_now += 5000;
    send(click);
    EXPECT_EQ(player_actor->appearance, POSE_JUMP);
}

TEST_F(Shell, WithoutAPlayerEnterClickAndF2StartANewGame) {
    for (auto restart :
         {+[] { key_down(13); }, +[] { left_button_down(); }, +[] { key_down(113); }}) {
        player_actor = nullptr; // as after the monster's catch
        restart();
        ASSERT_NE(player_actor, nullptr);
        EXPECT_TRUE(timer_running);
    }
}

TEST_F(Shell, PauseStopsTheTimerAndKeepsTheTimedRunsTime) {
    // A timed run in progress, the last tick just now.
    slalom_active = true;
    clock_now += 40;
    current_tick_time = clock_now;
    run_start_time = static_cast<int32_t>(clock_now - 5000);
    const int32_t start = run_start_time;
    key_down(114);
    EXPECT_TRUE(paused);
    EXPECT_FALSE(timer_running);
    EXPECT_STREQ(title(), "Vok Paused ... Press F3 to continue");
    clock_now += 10000;
    key_down(114);
    EXPECT_FALSE(paused);
    EXPECT_TRUE(timer_running);
    EXPECT_STREQ(title(), "Vokmar");
    EXPECT_EQ(run_start_time, start + 10000) << "the pause does not count";
    EXPECT_EQ(current_tick_time, clock_now);
    slalom_active = false;
}

// Black pixels in the top band of the screen's middle half, where the pause note goes.
int black_at_top() {
    const int w = surface_width(screen_surface);
    int black = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            black += surface_pixel(screen_surface, x, y) == 0;
    return black;
}

TEST_F(Shell, APauseShowsOnTheScreenUntilResumed) {
    send(window_event(SDL_WINDOWEVENT_EXPOSED)); // the whole window painted
    const int running = black_at_top();
    key_down(KEY_F3);
    paint_now();
    const int note = black_at_top();
    EXPECT_GT(note, running + 200) << "the note is on the screen";
    // A pose shown at once while paused leaves the note where it is.
    redraw_permit = true;
    key_down(KEY_LEFT);
    EXPECT_EQ(black_at_top(), note);
    key_down(KEY_F3);
    paint_now();
    EXPECT_EQ(black_at_top(), running) << "resumed, the slope shows where the note was";
}

TEST_F(Shell, ActivationAndMinimisingStopAndStartTheTimer) {
    send(window_event(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(game_active);
    EXPECT_FALSE(timer_running);
    send(window_event(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(timer_running);
    send(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(timer_running);
    send(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(timer_running);

    // Paused stays paused through a deactivation.
    pause_toggle();
    send(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    send(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(paused);
    EXPECT_FALSE(timer_running);
    pause_toggle();
    EXPECT_TRUE(timer_running);
}

// What the window events may change of the game and its window.
struct window_state {
    bool game_active, timer_running, window_minimised, paused, pointer_known, window_exists;
    int32_t window_active;
    rect view;
    bool operator==(const window_state &o) const {
        return game_active == o.game_active && timer_running == o.timer_running &&
               window_minimised == o.window_minimised && paused == o.paused &&
               pointer_known == o.pointer_known && window_exists == o.window_exists &&
               window_active == o.window_active && rect_equal(view, o.view);
    }
};

window_state window_state_now() {
    return {game_active, timer_running, window_minimised, paused, pointer_known,
            main_window != nullptr && SDL_GetWindowID(main_window) != 0, window_active, view_rect};
}

TEST_F(Shell, WindowEventsOfAnotherWindowLeaveTheGameAlone) {
    // A second window of the game's, as a message box is, of another size than the game's.
    SDL_Window *other = SDL_CreateWindow("High Scores", 0, 0, 290, 104, SDL_WINDOW_HIDDEN);
    ASSERT_NE(other, nullptr);
    const struct {
        Uint8 kind;
        const char *name;
        bool moves_the_game; // when the main window has it
    } kinds[] = {
        {SDL_WINDOWEVENT_HIDDEN, "hidden", true},
        {SDL_WINDOWEVENT_MINIMIZED, "minimised", true},
        {SDL_WINDOWEVENT_FOCUS_LOST, "focus lost", true},
        {SDL_WINDOWEVENT_SIZE_CHANGED, "size changed", true}, // the pointer's place is forgotten
        {SDL_WINDOWEVENT_EXPOSED, "exposed", false},
        {SDL_WINDOWEVENT_CLOSE, "close", false}, // the main window's own ends the game: last test
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.name);
        pointer_move(10, 10);
        const window_state before = window_state_now();
        ASSERT_TRUE(before.game_active && before.timer_running && before.pointer_known);
        send(window_event_of(other, k.kind));
        EXPECT_EQ(window_state_now(), before) << "the other window's event changed the game";
        if (!k.moves_the_game) continue;
        send(window_event(k.kind));
        EXPECT_FALSE(window_state_now() == before) << "the main window's own event is acted on";
        ASSERT_NO_FATAL_FAILURE(game_into_play());
    }
    SDL_DestroyWindow(other);
}

TEST_F(Shell, ACheckReportAnsweredOkPausesTheGame) {
    box_answer = BOX_OK;
    VOK_CHECK(1 + 1 == 3);
    ASSERT_EQ(boxes, std::vector<std::string>{"Assertion Failed"});
    EXPECT_TRUE(paused);
    EXPECT_FALSE(timer_running);
    EXPECT_STREQ(title(), "Vok Paused ... Press F3 to continue");
    EXPECT_NE(main_window, nullptr);
    pause_toggle();
}

TEST_F(Shell, StringsComeFromTheTableThroughTheCache) {
    fixed_block_fail_after = 1;
    EXPECT_STREQ(load_string(17), "[out o' memory]");
    fixed_block_fail_after = 0;
    EXPECT_STREQ(load_string(17), " <-- try again!") << "the next call tries again";
    EXPECT_STREQ(load_string(1), "Vokmar");
    EXPECT_STREQ(load_string(8), " 0000m");
    EXPECT_STREQ(load_string(16), " <-- that's you!");
    EXPECT_STREQ(load_string(11), "%2u:%2.2u:%2.2u.%2.2u");
    EXPECT_EQ(load_string(3), load_string(3)) << "cached: the same text each time";
    EXPECT_STREQ(load_string(19), "");
    EXPECT_STREQ(load_string(0), "");
}

// A same-user process that connects to the instance channel and says nothing.
int silent_client() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/vokmar.sock";
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST_F(Shell, ASilentClientHoldsUpNeitherASecondStartNorTheExit) {
    const int silent = silent_client();
    ASSERT_GE(silent, 0);
    // What a second start does: connect and ask the running game to come forward.
    const int second = silent_client();
    ASSERT_GE(second, 0);
    ASSERT_EQ(write(second, "raise\n", 6), 6);
    close(second);
    EXPECT_TRUE(event_arrives(raise_event_type, 3000))
        << "the request behind the silent client is served";

    // The exit does not wait for the silent client either. Should it hang, closing the
    // client sets it free, so the test fails instead of hanging.
    std::future<void> released = std::async(std::launch::async, single_instance_release);
    const bool prompt = released.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    close(silent);
    released.wait();
    EXPECT_TRUE(prompt) << "the channel is released while the silent client stays connected";
    ASSERT_TRUE(single_instance_claim()) << "the channel is free again";
}

// Last, since it ends the program's window.
TEST_F(Shell, ZCheckReportAnsweredCancelEndsTheProgram) {
    box_answer = BOX_CANCEL;
    VOK_CHECK(false);
    EXPECT_EQ(main_window, nullptr);
}

} // namespace
