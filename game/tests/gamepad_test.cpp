// Game controllers as the player plugs them in: SDL's virtual joysticks, described as game
// controllers so SDL maps them like any known pad, reach the shell through SDL's own
// controller events, which the test hands to the shell as the event loop would. What a pad
// does is compared with what the keys it stands for do, from the same states of the figure.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "play/keys.h"
#include "play/motion.h"
#include "play/player.h"
#include "shell/box_window.h"
#include "shell/gamepad.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "sim/tick.h"
#include "support/shell_fixture.h"
#include "world/actor.h"
#include "world/camera.h"

namespace {

uint32_t clock_now = 100000;

class GamepadEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        clock_override = &clock_now;
        message_box_answerer = [](const char *, const char *, message_box_style) {
            return static_cast<int>(BOX_OK);
        };
        ASSERT_NO_FATAL_FAILURE(shell_start_private("gamepad"));
    }
    void TearDown() override { shell_finish(); }
};

const testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(new GamepadEnvironment);

// While set, the pads' events go where a message box's own loop sends them.
bool box_up = false;

// Everything SDL has for the game, handed over as the event loop does (or a box's loop).
void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (box_up)
            gamepad_event(e, false);
        else
            main_window_event(e);
    }
}

// A pad plugged in: a virtual joystick with the buttons and axes of a game controller.
struct virtual_pad {
    SDL_JoystickID id = -1;
    SDL_Joystick *joystick = nullptr;

    void plug_in() {
        const int index = virtual_pad_attach();
        ASSERT_GE(index, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(index)) << "SDL maps it as a controller";
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr);
        id = SDL_JoystickInstanceID(joystick);
        pump();
    }
    void unplug() {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickClose(joystick);
                SDL_JoystickDetachVirtual(i);
                break;
            }
        joystick = nullptr;
        pump();
    }
    void stick(int x, int y) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
        pump();
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
        pump();
    }
    void click(SDL_GameControllerButton b) {
        button(b, true);
        button(b, false);
    }
    void dpad(bool up, bool down, bool left, bool right) {
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, up);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, down);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, left);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, right);
        pump();
    }
    void centre() {
        stick(0, 0);
        dpad(false, false, false, false);
    }
};

struct figure {
    int32_t appearance;
    int16_t x, y, z, dx, dy, dz;
    bool operator==(const figure &) const = default;
};

figure figure_now() {
    const actor *p = player_actor;
    return {p->appearance, p->x, p->y, p->z, p->dx, p->dy, p->dz};
}

void figure_set(const figure &f) {
    actor_set_appearance(player_actor, f.appearance);
    actor_move(player_actor, f.x, f.y, f.z);
    player_actor->dx = f.dx;
    player_actor->dy = f.dy;
    player_actor->dz = f.dz;
}

// States of the figure from which the keypad's nine keys all lead to different places: on
// the snow facing several ways and moving, and in the air.
std::vector<figure> starts() {
    const figure f = figure_now();
    return {
        {POSE_DOWN, f.x, f.y, 0, 0, 0, 0},        {POSE_LEFT, f.x, f.y, 0, 0, 0, 0},
        {POSE_RIGHT, f.x, f.y, 0, 0, 0, 0},       {POSE_DOWN_LEFT, f.x, f.y, 0, -2, 6, 0},
        {POSE_RIGHT_STEEP, f.x, f.y, 0, 3, 4, 0}, {POSE_JUMP, f.x, f.y, 12, 0, 5, 1},
        {POSE_AIR_LEFT, f.x, f.y, 12, -2, 5, 1},
    };
}

// Where the figure is after `act` from each start.
template <class F> std::vector<figure> outcome(const std::vector<figure> &from, F act) {
    std::vector<figure> out;
    for (const figure &f : from) {
        figure_set(f);
        act();
        out.push_back(figure_now());
    }
    return out;
}

class Gamepad : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(game_into_play());
        fast_mode = false;
        from = starts();
        check_report_count = 0;
    }
    void TearDown() override {
        for (virtual_pad *p : {&pad, &second})
            if (p->joystick != nullptr) p->unplug();
        EXPECT_EQ(gamepad_count(), 0);
        EXPECT_EQ(check_report_count, 0u);
    }
    // What pressing the key does from each start.
    std::vector<figure> key_outcome(int key) {
        return outcome(from, [key] { key_down(key); });
    }
    virtual_pad pad, second;
    std::vector<figure> from;
};

constexpr int FULL = 32767, DIAGONAL = 23170; // full deflection, along an axis and at 45 degrees

TEST_F(Gamepad, StickAndDpadDirectionsAreTheKeypadsEightKeys) {
    pad.plug_in();
    ASSERT_EQ(gamepad_count(), 1);
    // The eight directions' keys each lead somewhere else, so a pad matching a key's outcome
    // pressed that very key.
    std::vector<std::vector<figure>> seen;
    for (int digit : {1, 2, 3, 4, 6, 7, 8, 9, 0}) {
        const std::vector<figure> o = key_outcome(KEY_KEYPAD_0 + digit);
        for (const auto &other : seen)
            ASSERT_NE(o, other) << "keypad " << digit << " is told apart from the others";
        seen.push_back(o);
    }

    const struct {
        int x, y;
        int digit;
    } sticks[] = {
        {0, -FULL, 8},
        {0, FULL, 2},
        {-FULL, 0, 4},
        {FULL, 0, 6},
        {-DIAGONAL, -DIAGONAL, 7},
        {DIAGONAL, -DIAGONAL, 9},
        {-DIAGONAL, DIAGONAL, 1},
        {DIAGONAL, DIAGONAL, 3},
        {-32768, 0, 4},
        {FULL, 12000, 6}, // 20 degrees below the axis: still along it
        {FULL, 15000, 3}, // 25 degrees: the diagonal
        {0, 8000, 2},     // the edge of the dead zone
    };
    for (const auto &s : sticks) {
        SCOPED_TRACE(testing::Message() << "stick " << s.x << "," << s.y);
        const auto by_pad = outcome(from, [&] {
            pad.centre();
            pad.stick(s.x, s.y);
        });
        EXPECT_EQ(by_pad, key_outcome(KEY_KEYPAD_0 + s.digit)) << "keypad " << s.digit;
    }

    const struct {
        bool up, down, left, right;
        int digit;
    } pads[] = {
        {true, false, false, false, 8}, {false, true, false, false, 2},
        {false, false, true, false, 4}, {false, false, false, true, 6},
        {true, false, true, false, 7},  {true, false, false, true, 9},
        {false, true, true, false, 1},  {false, true, false, true, 3},
    };
    for (const auto &d : pads) {
        SCOPED_TRACE(testing::Message() << "d-pad " << d.up << d.down << d.left << d.right);
        const auto by_pad = outcome(from, [&] {
            pad.centre();
            pad.dpad(d.up, d.down, d.left, d.right);
        });
        EXPECT_EQ(by_pad, key_outcome(KEY_KEYPAD_0 + d.digit)) << "keypad " << d.digit;
    }

    // The d-pad speaks for the pad while it is held, whatever the stick says.
    std::vector<figure> both;
    for (const figure &f : from) {
        pad.centre();
        pad.stick(FULL, 0);
        figure_set(f);
        pad.dpad(false, false, true, false);
        both.push_back(figure_now());
    }
    EXPECT_EQ(both, key_outcome(KEY_KEYPAD_4));
}

TEST_F(Gamepad, InsideTheDeadZoneAndOnTheWayBackToItNothingIsPressed) {
    pad.plug_in();
    const std::vector<figure> still = outcome(from, [] {});
    for (const auto &s :
         {std::pair{5000, 5000}, std::pair{0, 7999}, std::pair{-7000, 0}, std::pair{300, -200}}) {
        const auto o = outcome(from, [&] {
            pad.centre();
            pad.stick(s.first, s.second);
        });
        EXPECT_EQ(o, still) << s.first << "," << s.second;
    }
    // Letting go of a direction presses nothing; only taking one does.
    pad.stick(-FULL, 0);
    const figure turned = figure_now();
    pad.stick(-4000, 0);
    pad.stick(0, 0);
    EXPECT_EQ(figure_now(), turned);
    EXPECT_EQ(gamepad_repeat_wait(), -1) << "nothing held, nothing to repeat";
}

TEST_F(Gamepad, AHeldDirectionRepeatsAsAHeldKeyDoes) {
    pad.plug_in();
    const figure start{POSE_DOWN, player_actor->x, player_actor->y, 0, 0, 0, 0};
    // What holding Left does, press by press.
    std::vector<figure> by_keys;
    figure_set(start);
    for (int i = 0; i < 4; ++i) {
        key_down(KEY_LEFT);
        by_keys.push_back(figure_now());
    }
    figure_set(start);
    pad.stick(-FULL, 0);
    EXPECT_EQ(figure_now(), by_keys[0]);
    EXPECT_EQ(gamepad_repeat_wait(), static_cast<int>(GAMEPAD_REPEAT_DELAY));
    clock_now += GAMEPAD_REPEAT_DELAY - 1;
    EXPECT_EQ(gamepad_repeat_wait(), 1);
    pad.stick(-FULL, 300); // the stick trembles in its direction: no new press
    EXPECT_EQ(figure_now(), by_keys[0]);
    clock_now += 1;
    EXPECT_EQ(gamepad_repeat_wait(), 0) << "a repeat now";
    EXPECT_EQ(figure_now(), by_keys[1]);
    EXPECT_EQ(gamepad_repeat_wait(), static_cast<int>(GAMEPAD_REPEAT_INTERVAL));
    clock_now += GAMEPAD_REPEAT_INTERVAL;
    EXPECT_EQ(gamepad_repeat_wait(), 0);
    EXPECT_EQ(figure_now(), by_keys[2]);
    // A loop that comes late presses once, not once for every repeat it missed.
    clock_now += 10 * GAMEPAD_REPEAT_INTERVAL;
    EXPECT_EQ(gamepad_repeat_wait(), 0);
    EXPECT_EQ(figure_now(), by_keys[3]);
    EXPECT_EQ(gamepad_repeat_wait(), static_cast<int>(GAMEPAD_REPEAT_INTERVAL));
    // A new direction is a new press, with the delay before it repeats.
    pad.stick(FULL, 0);
    EXPECT_EQ(gamepad_repeat_wait(), static_cast<int>(GAMEPAD_REPEAT_DELAY));
    pad.stick(0, 0);
    EXPECT_EQ(gamepad_repeat_wait(), -1);
}

TEST_F(Gamepad, ButtonsHopTrickSpeedUpPauseAndStartANewGame) {
    pad.plug_in();
    // A is the hop key, B is Down: the trick in the air.
    EXPECT_EQ(outcome(from, [&] { pad.click(SDL_CONTROLLER_BUTTON_A); }), key_outcome(KEY_INSERT));
    EXPECT_EQ(outcome(from, [&] { pad.click(SDL_CONTROLLER_BUTTON_B); }), key_outcome(KEY_DOWN));
    figure_set(figure{POSE_JUMP, player_actor->x, player_actor->y, 12, 0, 5, 1});
    pad.click(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(player_actor->appearance, POSE_FLIP_2) << "a trick";
    // A button that is held presses once.
    figure_set(from[0]);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    clock_now += 2000;
    EXPECT_EQ(gamepad_repeat_wait(), -1);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);

    pad.click(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_TRUE(fast_mode);
    pad.click(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_FALSE(fast_mode);

    pad.click(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(paused);
    EXPECT_STREQ(SDL_GetWindowTitle(main_window), "Vok Paused ... Press F3 to continue");
    pad.click(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(paused);
    EXPECT_TRUE(timer_running);

    // Back: a new game, also from a paused one.
    const figure at_start = figure_now();
    figure_set(figure{POSE_DOWN, static_cast<int16_t>(at_start.x + 300),
                      static_cast<int16_t>(at_start.y + 900), 0, 0, 7, 0});
    pad.click(SDL_CONTROLLER_BUTTON_START);
    pad.click(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_FALSE(paused);
    EXPECT_EQ(player_actor->x, at_start.x);
    EXPECT_EQ(player_actor->y, at_start.y);
    EXPECT_EQ(player_actor->dy, 0);

    // The others do nothing.
    const std::vector<figure> still = outcome(from, [] {});
    for (auto b : {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_GUIDE,
                   SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSTICK})
        EXPECT_EQ(outcome(from, [&] { pad.click(b); }), still) << b;
    EXPECT_FALSE(paused);
    EXPECT_FALSE(fast_mode);
}

TEST_F(Gamepad, PadsPluggedInAndOutDuringTheGameAllPlay) {
    EXPECT_EQ(gamepad_count(), 0);
    pad.plug_in();
    second.plug_in();
    ASSERT_EQ(gamepad_count(), 2);
    // Both act, each with its own held direction.
    figure_set(from[0]);
    pad.stick(-FULL, 0);
    const figure after_first = figure_now();
    EXPECT_NE(after_first, from[0]);
    second.click(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_TRUE(fast_mode);
    second.click(SDL_CONTROLLER_BUTTON_Y);
    second.dpad(false, false, false, true);
    EXPECT_NE(figure_now(), after_first) << "the second pad steers too";
    // Unplugged while held: its direction stops; the other one's goes on.
    pad.unplug();
    EXPECT_EQ(gamepad_count(), 1);
    clock_now += GAMEPAD_REPEAT_DELAY;
    const figure before = figure_now();
    EXPECT_EQ(gamepad_repeat_wait(), 0);
    const figure repeated = figure_now();
    EXPECT_EQ(repeated, outcome({before}, [] { key_down(KEY_KEYPAD_6); })[0]);
    second.unplug();
    EXPECT_EQ(gamepad_count(), 0);
    clock_now += GAMEPAD_REPEAT_DELAY;
    EXPECT_EQ(gamepad_repeat_wait(), -1) << "nothing held by pads that are gone";
    // Plugged in again, it plays again.
    pad.plug_in();
    figure_set(from[0]);
    pad.click(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(player_actor->appearance, POSE_JUMP);
}

TEST_F(Gamepad, WhileTheWindowIsInactiveThePadsDoNothingButAreFollowed) {
    pad.plug_in();
    main_window_event(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_FALSE(game_active);
    figure_set(from[0]);
    pad.stick(-FULL, 0);
    pad.click(SDL_CONTROLLER_BUTTON_START);
    pad.click(SDL_CONTROLLER_BUTTON_Y);
    clock_now += 5 * GAMEPAD_REPEAT_DELAY;
    gamepad_repeat_wait();
    EXPECT_EQ(figure_now(), from[0]);
    EXPECT_FALSE(paused);
    EXPECT_FALSE(fast_mode);
    // Let go while away: back in the game, nothing repeats.
    pad.stick(0, 0);
    main_window_event(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
    clock_now += 5 * GAMEPAD_REPEAT_DELAY;
    EXPECT_EQ(gamepad_repeat_wait(), -1);
    EXPECT_EQ(figure_now(), from[0]);
}

// A box's loop hands the pads' events over without play: their state follows, so nothing
// held meanwhile comes back as a press once the box is gone, and nothing is pressed.
TEST_F(Gamepad, WhileABoxHasTheInputThePadsAreFollowedButPressNothing) {
    box_up = true;
    pad.plug_in();
    EXPECT_EQ(gamepad_count(), 1) << "plugged in while the box is up";
    figure_set(from[0]);
    pad.stick(-FULL, 0);
    for (auto b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_START,
                   SDL_CONTROLLER_BUTTON_BACK})
        pad.click(b);
    EXPECT_EQ(figure_now(), from[0]);
    EXPECT_FALSE(fast_mode);
    EXPECT_FALSE(paused);
    pad.stick(0, 0);
    box_up = false;
    clock_now += 5 * GAMEPAD_REPEAT_DELAY;
    EXPECT_EQ(gamepad_repeat_wait(), -1) << "let go while the box was up";
    pad.stick(-FULL, 0);
    const figure turned = figure_now();
    EXPECT_EQ(turned, outcome({from[0]}, [] { key_down(KEY_KEYPAD_4); })[0]);
}

} // namespace

namespace {

// A message box answered with a pad alone, each button set and each way to answer: A and
// Start choose the button the box has ready, B and Back close it (Cancel where there is one),
// the d-pad moves between the buttons. The presses come from another thread while the box
// waits in its own loop, as a player's would.
TEST_F(Gamepad, APadAnswersEveryButtonSetOfABox) {
    pad.plug_in();
    using B = SDL_GameControllerButton;
    constexpr B A = SDL_CONTROLLER_BUTTON_A, START = SDL_CONTROLLER_BUTTON_START,
                BB = SDL_CONTROLLER_BUTTON_B, BACK = SDL_CONTROLLER_BUTTON_BACK,
                LEFT = SDL_CONTROLLER_BUTTON_DPAD_LEFT, RIGHT = SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                Y = SDL_CONTROLLER_BUTTON_Y;
    const struct {
        const char *name;
        message_box_style style;
        std::vector<B> presses;
        int answer;
    } cases[] = {
        {"OK/Cancel, A", BOX_WARNING_OK_CANCEL, {A}, BOX_OK},
        {"OK/Cancel, Start", BOX_WARNING_OK_CANCEL, {START}, BOX_OK},
        {"OK/Cancel, B", BOX_WARNING_OK_CANCEL, {BB}, BOX_CANCEL},
        {"OK/Cancel, Back", BOX_WARNING_OK_CANCEL, {BACK}, BOX_CANCEL},
        {"OK/Cancel, right then A", BOX_WARNING_OK_CANCEL, {RIGHT, A}, BOX_CANCEL},
        {"OK/Cancel, left twice then A", BOX_WARNING_OK_CANCEL, {LEFT, LEFT, A}, BOX_OK},
        {"OK/Cancel, Y does nothing, then A", BOX_WARNING_OK_CANCEL, {Y, A}, BOX_OK},
        {"OK, B", BOX_WARNING_OK, {BB}, BOX_OK},
        {"OK, right then A", BOX_WARNING_OK, {RIGHT, A}, BOX_OK},
        {"information, Start", BOX_INFORMATION_OK, {START}, BOX_OK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> gave_up{false}, played{false};
        // Each change of a button is held until the box's loop has taken it in (the
        // joystick's state follows the virtual one only when that loop updates it), so that a
        // loaded machine cannot fold a press and its release into nothing.
        const auto set = [&](B b, Uint8 down) {
            SDL_JoystickSetVirtualButton(pad.joystick, b, down);
            for (int waited = 0; waited < 5000 && SDL_JoystickGetButton(pad.joystick, b) != down;
                 waited += 5)
                SDL_Delay(5);
        };
        std::thread player([&] {
            for (B b : c.presses) {
                SDL_Delay(100);
                set(b, 1);
                set(b, 0);
            }
            // A box still up long after the last press has not heard the pad: end it.
            for (int waited = 0; waited < 5000 && !gave_up; waited += 50)
                SDL_Delay(50);
            if (!gave_up.exchange(true)) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
            played = true;
        });
        const int answer = box_window_run(nullptr, "Assertion Failed", "vok2 line 42", c.style);
        const bool answered_in_time = !gave_up.exchange(true);
        while (!played) { // the last release is taken in by the game's loop now
            pump();
            SDL_Delay(5);
        }
        player.join();
        EXPECT_TRUE(answered_in_time) << "the box did not answer the pad";
        EXPECT_EQ(answer, c.answer);
        // The last release comes after the box has gone; the game's loop takes it. A quit
        // the box was given is not left for the next box.
        SDL_Delay(100);
        pump();
        SDL_FlushEvent(SDL_QUIT);
    }
}

// A pad SDL has no mapping for: a plain joystick of a make of its own, whose buttons mean
// nothing to SDL until the player's mapping file names them.
TEST_F(Gamepad, APadSdlDoesNotKnowPlaysThroughThePlayersMappingFile) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = 2;
    d.nbuttons = 4;
    d.vendor_id = 0x1d79;
    d.product_id = 0x0301;
    d.name = "odd pad";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    pump();
    EXPECT_FALSE(SDL_IsGameController(index)) << "SDL does not know it";
    EXPECT_EQ(gamepad_count(), 0);

    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    std::string home = "/tmp/vokmar-pad-mapping-XXXXXX";
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    const char *old_home = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = old_home != nullptr ? old_home : "";
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    EXPECT_EQ(gamepad_mappings_load(), 0) << "no file, nothing added";
    const std::string dir = home + "/vokmar", file = dir + "/gamecontrollerdb.txt";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f,
                 "# the pads SDL does not know\n%s,odd pad,a:b2,b:b0,start:b3,back:b1,"
                 "leftx:a0,lefty:a1,platform:Linux,\n",
                 guid);
    std::fclose(f);

    EXPECT_EQ(gamepad_mappings_load(), 1);
    pump();
    EXPECT_TRUE(SDL_IsGameController(index));
    EXPECT_EQ(gamepad_count(), 1) << "the shell took it as a controller";

    // Its third button is now A: the hop.
    SDL_Joystick *j = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(j, nullptr);
    const auto click = [j](int b) {
        SDL_JoystickSetVirtualButton(j, b, 1);
        pump();
        SDL_JoystickSetVirtualButton(j, b, 0);
        pump();
    };
    EXPECT_EQ(outcome(from, [&] { click(2); }), key_outcome(KEY_INSERT));
    EXPECT_EQ(outcome(from, [&] { click(0); }), key_outcome(KEY_DOWN));

    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    pump();
    if (old_home != nullptr)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::remove(file.c_str());
    rmdir(dir.c_str());
    rmdir(home.c_str());
}

} // namespace
