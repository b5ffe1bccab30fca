// Controllers on SDL's game-controller layer, which gives every known pad the same buttons
// and axes whatever its make.
#include "shell/gamepad.h"

#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "play/keys.h"
#include "shell/platform.h"
#include "shell/profile.h"
#include "shell/shell.h"

namespace {

// More controllers than anyone holds at once; one plugged in beyond them is left alone.
constexpr int PAD_SLOTS = 8;

enum dpad_bit : unsigned { DPAD_UP = 1, DPAD_DOWN = 2, DPAD_LEFT = 4, DPAD_RIGHT = 8 };

struct pad {
    SDL_GameController *controller; // null: a free slot
    SDL_JoystickID id;
    int stick_x, stick_y; // the left stick, -32768..32767, y growing downward
    unsigned dpad;        // dpad_bit set
    int held_key;         // the direction's key, KEY_NONE when none is held
    uint32_t repeat_at;   // clock time of its next repeat
    bool moved;           // stick or d-pad changed since its direction was last taken
};

pad pads[PAD_SLOTS];
bool started;

pad *pad_of(SDL_JoystickID id) {
    for (pad &p : pads)
        if (p.controller != nullptr && p.id == id) return &p;
    return nullptr;
}

// The keypad digit of a direction: 7 8 9 above, 4 and 6 beside, 1 2 3 below the centre.
int keypad_key(int dx, int dy) {
    if (dx == 0 && dy == 0) return KEY_NONE;
    return KEY_KEYPAD_0 + 5 + dx - 3 * dy;
}

// One of eight directions, each a sector of 45 degrees, or none inside the dead zone.
int stick_key(int x, int y) {
    const long long r2 = 1LL * x * x + 1LL * y * y;
    if (r2 < 1LL * GAMEPAD_DEAD_ZONE * GAMEPAD_DEAD_ZONE) return KEY_NONE;
    // tan(22.5 degrees) = 0.4142: within that of an axis, the stick points along it.
    const long long ax = x < 0 ? -1LL * x : x, ay = y < 0 ? -1LL * y : y;
    const int dx = 10000 * ax < 4142 * ay ? 0 : (x < 0 ? -1 : 1);
    const int dy = 10000 * ay < 4142 * ax ? 0 : (y < 0 ? -1 : 1);
    return keypad_key(dx, dy);
}

// The d-pad, while any of it is pressed, speaks for the pad; else the stick does.
int direction_key(const pad &p) {
    if (p.dpad != 0) {
        const int dx = (p.dpad & DPAD_RIGHT ? 1 : 0) - (p.dpad & DPAD_LEFT ? 1 : 0);
        const int dy = (p.dpad & DPAD_DOWN ? 1 : 0) - (p.dpad & DPAD_UP ? 1 : 0);
        return keypad_key(dx, dy);
    }
    return stick_key(p.stick_x, p.stick_y);
}

// Input reaches the game only while it is active, as the keyboard's does.
bool game_takes_input() {
    return game_active && main_window != nullptr;
}

// A press of a game key; true when it reached the game.
bool press(int key) {
    if (!game_takes_input()) return false;
    key_down(key);
    return true;
}

// A direction taken is pressed at once and repeats while held; a change of direction is a
// new press.
void direction_update(pad &p, bool play) {
    const int key = direction_key(p);
    if (key == p.held_key) return;
    p.held_key = key;
    if (key == KEY_NONE) return;
    p.repeat_at = clock_milliseconds() + GAMEPAD_REPEAT_DELAY;
    if (play) press(key);
}

// SDL reports a stick's two axes, and d-pad buttons pressed together, one event each: the
// direction is taken once the last of them is in, or a diagonal would first press the key of
// whichever axis came first.
void directions_update(bool play) {
    if (SDL_HasEvents(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONUP)) return;
    for (pad &p : pads)
        if (p.controller != nullptr && p.moved) {
            p.moved = false;
            direction_update(p, play);
        }
}

unsigned dpad_bit_of(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return DPAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return DPAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return DPAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return DPAD_RIGHT;
    default:
        return 0;
    }
}

void button_down(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: // the hop, as Insert and keypad 0
        press(KEY_KEYPAD_0);
        break;
    case SDL_CONTROLLER_BUTTON_B: // Down: in the air, the trick
        press(KEY_DOWN);
        break;
    case SDL_CONTROLLER_BUTTON_Y:
        press(KEY_FAST_MODE);
        break;
    case SDL_CONTROLLER_BUTTON_START:
        press(KEY_F3);
        break;
    case SDL_CONTROLLER_BUTTON_BACK:
        press(KEY_F2);
        break;
    default:
        break;
    }
}

void pad_open(int device_index, bool play) {
    SDL_GameController *c = SDL_GameControllerOpen(device_index);
    if (c == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    pad *slot = nullptr;
    for (pad &p : pads)
        if (p.controller == nullptr) {
            slot = &p;
            break;
        }
    if (pad_of(id) != nullptr || slot == nullptr) { // known already, or no room
        SDL_GameControllerClose(c);
        return;
    }
    *slot = pad{c, id, 0, 0, 0, KEY_NONE, 0, false};
    // A stick or d-pad held while it is plugged in counts from now.
    slot->stick_x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    slot->stick_y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    for (Uint8 b : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                    SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT})
        if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)))
            slot->dpad |= dpad_bit_of(b);
    direction_update(*slot, play);
}

void pad_close(pad &p) {
    SDL_GameControllerClose(p.controller);
    p = pad{};
}

} // namespace

bool gamepads_start() {
    if (started) return true;
    // The pads' state must follow them also while another program has the focus: a stick
    // let go meanwhile must not come back as a held direction.
    SDL_SetHintWithPriority(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started = true;
    gamepad_mappings_load();
    return true;
}

int gamepad_mappings_load() {
    const std::string path = config_directory() + "/vokmar/gamecontrollerdb.txt";
    if (access(path.c_str(), F_OK) != 0) return 0;
    const int added = SDL_GameControllerAddMappingsFromFile(path.c_str());
    if (added < 0) {
        std::fprintf(stderr, "vokmar: %s: %s\n", path.c_str(), SDL_GetError());
        return added;
    }
    // SDL told of the pads plugged in so far before their mappings were known, as joysticks
    // only: those that are controllers now are taken up here.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) pad_open(i, false);
    return added;
}

void gamepads_stop() {
    if (!started) return;
    for (pad &p : pads)
        if (p.controller != nullptr) pad_close(p);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

bool gamepad_event(const SDL_Event &e, bool play) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (started) pad_open(e.cdevice.which, play);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad *p = pad_of(e.cdevice.which)) pad_close(*p);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        pad *p = pad_of(e.cbutton.which);
        if (p == nullptr) return true;
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (const unsigned bit = dpad_bit_of(e.cbutton.button)) {
            p->dpad = down ? p->dpad | bit : p->dpad & ~bit;
            p->moved = true;
        } else if (down && play) {
            button_down(e.cbutton.button);
        }
        directions_update(play);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        pad *p = pad_of(e.caxis.which);
        if (p == nullptr) return true;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) p->stick_x = e.caxis.value;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) p->stick_y = e.caxis.value;
        p->moved = true;
        directions_update(play);
        return true;
    }
    case SDL_JOYAXISMOTION: // the joystick events the controller events stand for
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_JOYBATTERYUPDATED:
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
        return true;
    default:
        return false;
    }
}

pad_box_action gamepad_box_action(const SDL_Event &e) {
    if (e.type != SDL_CONTROLLERBUTTONDOWN || pad_of(e.cbutton.which) == nullptr)
        return PAD_BOX_NONE;
    switch (e.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
        return PAD_BOX_CHOOSE;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        return PAD_BOX_CLOSE;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PAD_BOX_NEXT;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PAD_BOX_PREVIOUS;
    default:
        return PAD_BOX_NONE;
    }
}

int gamepad_repeat_wait() {
    int wait = -1;
    bool pressed = false;
    for (pad &p : pads) {
        if (p.controller == nullptr || p.held_key == KEY_NONE) continue;
        const uint32_t now = clock_milliseconds();
        int32_t left = static_cast<int32_t>(p.repeat_at - now);
        if (left <= 0) {
            // A repeat that came late is one press, not a burst of the ones missed.
            p.repeat_at = now + GAMEPAD_REPEAT_INTERVAL;
            left = GAMEPAD_REPEAT_INTERVAL;
            pressed = press(p.held_key) || pressed;
            if (main_window == nullptr) return 0;
        }
        if (wait < 0 || left < wait) wait = left;
    }
    if (pressed) {
        paint_now();
        return 0;
    }
    return wait;
}

int gamepad_count() {
    int n = 0;
    for (const pad &p : pads)
        n += p.controller != nullptr;
    return n;
}
