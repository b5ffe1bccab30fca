// The game's keys and what each one does. The shell hands over every key press as one of the
// game's own key codes; this table decides, so a keyboard, a gamepad's buttons or its stick can
// all drive the game by pressing the same codes.
#pragma once

// The game's key codes. The keypad's digits are keys of their own: the shell reports them with
// the number lock on, and with it off as the paging, arrow and insert keys printed beside them.
enum game_key : int {
    KEY_NONE = 0,           // a key the game does not know
    KEY_KEYPAD_CENTRE = 12, // keypad 5 with the number lock off: does nothing
    KEY_ENTER = 13,
    KEY_ESCAPE = 27,
    KEY_PAGE_UP = 33,
    KEY_PAGE_DOWN = 34,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_INSERT = 45,
    KEY_KEYPAD_0 = 96, // KEY_KEYPAD_0 + n is keypad digit n
    KEY_KEYPAD_1 = 97,
    KEY_KEYPAD_2 = 98,
    KEY_KEYPAD_3 = 99,
    KEY_KEYPAD_4 = 100,
    KEY_KEYPAD_5 = 101,
    KEY_KEYPAD_6 = 102,
    KEY_KEYPAD_7 = 103,
    KEY_KEYPAD_8 = 104,
    KEY_KEYPAD_9 = 105,
    KEY_F2 = 113,
    KEY_F3 = 114,
    KEY_F11 = 122, // also Alt+Enter
    // Actions with no key of their own in the table of keys above: fast mode, the rival on
    // and off, the pointer button's jump and sound off and on.
    KEY_FAST_MODE = 256,
    KEY_RIVAL = 257,
    KEY_TRICK = 258,
    KEY_MUTE = 259,
};

// What is left for the shell to do after a key press or a click.
enum press_outcome : int {
    PRESS_IGNORED,     // nothing happened
    PRESS_CONTROLLED,  // a player control ran; a new pose may be shown at once
    PRESS_RESTART,     // start a new game
    PRESS_PAUSE,       // pause or resume
    PRESS_MINIMISE,    // hide the window
    PRESS_FULL_SCREEN, // between desktop full screen and the window
    PRESS_RIVAL,       // the rival on or off
    PRESS_MUTE,        // sound off or on again
};

// A press of the game's key `key`: runs the player control bound to it (the keyboard never
// steers a crashed or tumbling figure) and says what the shell must do besides.
press_outcome game_key_pressed(int key);
// A click of the pointer's main button: the jump, which unlike the keys also works while
// tumbling; once the player has been caught, a new game.
press_outcome game_click();
