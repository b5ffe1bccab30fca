// The key table: each of the game's keys with what it does.
#include "play/keys.h"

#include "play/motion.h"
#include "play/player.h"
#include "world/actor.h"

namespace {

// What a key is for: a player control, or a command for the shell.
enum key_use : int {
    USE_CONTROL,
    USE_NEW_GAME_ONCE_CAUGHT, // only without a player; a running game ignores it
    USE_NEW_GAME,
    USE_PAUSE,
    USE_MINIMISE,
    USE_FULL_SCREEN,
    USE_FAST_MODE,
    USE_RIVAL,
    USE_MUTE,
};

struct key_binding {
    int key;
    key_use use;
    void (*control)(); // for USE_CONTROL
};

// The paging keys and Home and End face the figure across or down the slope, the arrows turn
// it, step it uphill or point it down the fall line, Insert hops; each keypad digit does what
// the key printed beside it does.
// clang-format off
constexpr key_binding KEY_TABLE[] = {
    {KEY_ENTER,     USE_NEW_GAME_ONCE_CAUGHT, nullptr},
    {KEY_ESCAPE,    USE_MINIMISE,             nullptr},
    {KEY_F2,        USE_NEW_GAME,             nullptr},
    {KEY_F3,        USE_PAUSE,                nullptr},
    {KEY_F11,       USE_FULL_SCREEN,          nullptr},
    {KEY_FAST_MODE, USE_FAST_MODE,            nullptr},
    {KEY_RIVAL,     USE_RIVAL,                nullptr},
    {KEY_MUTE,      USE_MUTE,                 nullptr},
    {KEY_TRICK,     USE_CONTROL, player_leap},
    {KEY_PAGE_UP,   USE_CONTROL, player_face_right},
    {KEY_KEYPAD_9,  USE_CONTROL, player_face_right},
    {KEY_PAGE_DOWN, USE_CONTROL, player_face_down_right},
    {KEY_KEYPAD_3,  USE_CONTROL, player_face_down_right},
    {KEY_END,       USE_CONTROL, player_face_down_left},
    {KEY_KEYPAD_1,  USE_CONTROL, player_face_down_left},
    {KEY_HOME,      USE_CONTROL, player_face_left},
    {KEY_KEYPAD_7,  USE_CONTROL, player_face_left},
    {KEY_LEFT,      USE_CONTROL, player_turn_left},
    {KEY_KEYPAD_4,  USE_CONTROL, player_turn_left},
    {KEY_UP,        USE_CONTROL, player_up},
    {KEY_KEYPAD_8,  USE_CONTROL, player_up},
    {KEY_RIGHT,     USE_CONTROL, player_turn_right},
    {KEY_KEYPAD_6,  USE_CONTROL, player_turn_right},
    {KEY_DOWN,      USE_CONTROL, player_down},
    {KEY_KEYPAD_2,  USE_CONTROL, player_down},
    {KEY_INSERT,    USE_CONTROL, player_hop},
    {KEY_KEYPAD_0,  USE_CONTROL, player_hop},
};
// clang-format on

const key_binding *binding_of(int key) {
    for (const key_binding &b : KEY_TABLE)
        if (b.key == key) return &b;
    return nullptr;
}

} // namespace

press_outcome game_key_pressed(int key) {
    const key_binding *b = binding_of(key);
    if (b == nullptr) return PRESS_IGNORED;
    switch (b->use) {
    case USE_CONTROL:
        if (steerable_player() == nullptr) return PRESS_IGNORED;
        b->control();
        return PRESS_CONTROLLED;
    case USE_NEW_GAME_ONCE_CAUGHT:
        return player_actor == nullptr ? PRESS_RESTART : PRESS_IGNORED;
    case USE_NEW_GAME:
        return PRESS_RESTART;
    case USE_PAUSE:
        return PRESS_PAUSE;
    case USE_MINIMISE:
        return PRESS_MINIMISE;
    case USE_FULL_SCREEN:
        return PRESS_FULL_SCREEN;
    case USE_FAST_MODE:
        fast_mode = !fast_mode;
        return PRESS_IGNORED; // nothing for the shell to do
    case USE_RIVAL:
        return PRESS_RIVAL;
    case USE_MUTE:
        return PRESS_MUTE;
    }
    return PRESS_IGNORED;
}

press_outcome game_click() {
    if (player_actor == nullptr) return PRESS_RESTART;
    player_leap();
    return PRESS_CONTROLLED;
}
