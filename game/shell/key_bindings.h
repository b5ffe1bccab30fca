// Which keyboard keys do what: every game action has its keys, today's by default, and the
// [Keys] section of the profile may give an action keys of its own by their SDL names
// ("Hop=Insert,Space"). A key press becomes the game key code of its action (play/keys.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

// The actions a key can be given, by the names the profile uses for them.
struct key_action {
    const char *name;
    int game_key;         // what a press of one of its keys hands to the key table
    const char *defaults; // its keys without an entry, comma-separated SDL key names
};
extern const key_action KEY_ACTIONS[];
extern const int KEY_ACTION_COUNT;

// Sets the keys from the entries of the [Keys] section (action name, value), in file order.
// An unknown action or key name is left out, a key that another action has already is
// refused; `complaints` gets one line about each, without repeats. An entry that gives its
// action no key at all (every name unknown or refused) keeps the action's own keys where they
// are free; only an empty entry leaves the action without a key.
void key_bindings_set(const std::vector<std::pair<std::string, std::string>> &entries,
                      std::vector<std::string> &complaints);
// The keys as the profile has them, the complaints written to standard error.
void key_bindings_read();
// The action index of an SDL key code; -1 for a key with no action.
int key_action_of(int sdl_keycode);
