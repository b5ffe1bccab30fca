// Game controllers: any controller SDL knows as one, plugged in before the game or during it,
// plays as the keyboard does. The left stick and the d-pad steer like the keypad's eight
// directions, and a held direction repeats as a held key does; A hops, B is Down (a trick in
// the air), Y switches fast mode, Start pauses and resumes, Back starts a new game. The shell
// only translates: every press is one of the game's key codes, or the character for fast
// mode, handled exactly as the key would be. Several controllers all play at once.
#pragma once

#include <cstdint>

union SDL_Event;

// Starts SDL's controller support; false when there is none (the game plays without).
// Controllers already plugged in arrive as events like those plugged in later.
// SDL's own controller database and SDL_GAMECONTROLLERCONFIG are read by SDL; the player's
// mappings for pads SDL does not know come from
// ${XDG_CONFIG_HOME:-~/.config}/vokmar/gamecontrollerdb.txt, read here too.
bool gamepads_start();
// Reads that file if there is one; the mappings added or updated, -1 when it is unreadable
// (said on standard error).
int gamepad_mappings_load();
void gamepads_stop();
// A controller event (plugged in or out, a button, a stick or trigger), or one of the raw
// joystick events behind it; true when e was one.
// With `play` clear its state is followed but nothing is pressed: a message box has the input.
bool gamepad_event(const SDL_Event &e, bool play);
// What a controller's button pressed while a message box is up does there: A or Start
// chooses the button the box has ready (as Enter does), B or Back closes the box (as Esc
// does), the d-pad moves between the buttons (as Tab does).
enum pad_box_action { PAD_BOX_NONE, PAD_BOX_CHOOSE, PAD_BOX_CLOSE, PAD_BOX_NEXT, PAD_BOX_PREVIOUS };
// The box's action for e, a button of a controller the game has open; PAD_BOX_NONE for any
// other event.
pad_box_action gamepad_box_action(const SDL_Event &e);
// Presses again the directions held long enough; the milliseconds until the next repeat is
// due, 0 when one was pressed now, -1 when no direction is held.
int gamepad_repeat_wait();
// Controllers open now.
int gamepad_count();

// A held direction presses again after this long, then at the rate of a held key.
constexpr uint32_t GAMEPAD_REPEAT_DELAY = 500; // ms
constexpr uint32_t GAMEPAD_REPEAT_INTERVAL = 40;
// Stick deflections closer than this to the centre (of 32767) are no direction.
constexpr int GAMEPAD_DEAD_ZONE = 8000;
