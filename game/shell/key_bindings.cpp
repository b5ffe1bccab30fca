// The table of actions and their keys, and the player's own keys from the profile.
#include "shell/key_bindings.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "play/keys.h"
#include "shell/profile.h"

// clang-format off
const key_action KEY_ACTIONS[] = {
    {"FaceLeft",      KEY_HOME,      "Home,Keypad 7"},
    {"FaceDownLeft",  KEY_END,       "End,Keypad 1"},
    {"Down",          KEY_DOWN,      "Down,Keypad 2"},
    {"FaceDownRight", KEY_PAGE_DOWN, "PageDown,Keypad 3"},
    {"FaceRight",     KEY_PAGE_UP,   "PageUp,Keypad 9"},
    {"TurnLeft",      KEY_LEFT,      "Left,Keypad 4"},
    {"Up",            KEY_UP,        "Up,Keypad 8"},
    {"TurnRight",     KEY_RIGHT,     "Right,Keypad 6"},
    {"Hop",           KEY_INSERT,    "Insert,Keypad 0"},
    {"Trick",         KEY_TRICK,     ""},
    {"NewGame",       KEY_F2,        "F2"},
    {"Pause",         KEY_F3,        "F3"},
    {"FastMode",      KEY_FAST_MODE, "F"},
    {"FullScreen",    KEY_F11,       "F11"},
    {"Rival",         KEY_RIVAL,     "G"},
    {"Mute",          KEY_MUTE,      "M"},
    {"Minimise",      KEY_ESCAPE,    "Escape"},
    {"Continue",      KEY_ENTER,     "Return,Keypad Enter"},
};
// clang-format on
const int KEY_ACTION_COUNT = sizeof KEY_ACTIONS / sizeof KEY_ACTIONS[0];

namespace {

struct key_binding {
    SDL_Keycode key;
    int action;
};
std::vector<key_binding> bindings;
bool bindings_made; // until the profile is read, every action has its own keys

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Action names ignore case, as the profile's key names do.
int action_named(const std::string &name) {
    for (int a = 0; a < KEY_ACTION_COUNT; ++a) {
        const std::string own = KEY_ACTIONS[a].name;
        if (own.size() == name.size() &&
            std::equal(own.begin(), own.end(), name.begin(),
                       [](char x, char y) { return lower(x) == lower(y); }))
            return a;
    }
    return -1;
}

std::string trimmed(const std::string &s) {
    const size_t from = s.find_first_not_of(" \t");
    if (from == std::string::npos) return {};
    return s.substr(from, s.find_last_not_of(" \t") + 1 - from);
}

std::vector<std::string> names_in(const std::string &value) {
    std::vector<std::string> names;
    size_t from = 0;
    for (;;) {
        const size_t comma = value.find(',', from);
        const std::string name = trimmed(value.substr(from, comma - from));
        if (!name.empty()) names.push_back(name);
        if (comma == std::string::npos) return names;
        from = comma + 1;
    }
}

void complain(std::vector<std::string> &complaints, const std::string &line) {
    if (std::find(complaints.begin(), complaints.end(), line) == complaints.end())
        complaints.push_back(line);
}

// The keys of a list of names; the unknown ones complained of as being in the entry of
// action `entry`.
std::vector<SDL_Keycode> keys_named(const std::vector<std::string> &names, const char *entry,
                                    std::vector<std::string> &complaints) {
    std::vector<SDL_Keycode> keys;
    for (const std::string &n : names) {
        const SDL_Keycode k = SDL_GetKeyFromName(n.c_str());
        if (k != SDLK_UNKNOWN)
            keys.push_back(k);
        else
            complain(complaints, "vokmar: zindle.ini [Keys] " + std::string(entry) +
                                     ": there is no key named \"" + n + "\"; it is ignored");
    }
    return keys;
}

// The keys an action has without an entry (names of the table, all known to SDL).
std::vector<SDL_Keycode> own_keys(int action) {
    std::vector<SDL_Keycode> keys;
    for (const std::string &n : names_in(KEY_ACTIONS[action].defaults))
        keys.push_back(SDL_GetKeyFromName(n.c_str()));
    return keys;
}

int bound_action(SDL_Keycode key) {
    if (!bindings_made) {
        std::vector<std::string> none;
        key_bindings_set({}, none);
    }
    for (const key_binding &b : bindings)
        if (b.key == key) return b.action;
    return -1;
}

} // namespace

void key_bindings_set(const std::vector<std::pair<std::string, std::string>> &entries,
                      std::vector<std::string> &complaints) {
    std::vector<const std::string *> given(KEY_ACTION_COUNT, nullptr);
    for (const auto &[name, value] : entries) {
        const int a = action_named(trimmed(name));
        if (a < 0)
            complain(complaints, "vokmar: zindle.ini [Keys]: there is no action named \"" +
                                     trimmed(name) + "\"; it is ignored");
        else
            given[a] = &value;
    }
    std::vector<std::vector<SDL_Keycode>> wanted(KEY_ACTION_COUNT);
    for (int a = 0; a < KEY_ACTION_COUNT; ++a)
        wanted[a] = given[a] == nullptr
                        ? own_keys(a)
                        : keys_named(names_in(*given[a]), KEY_ACTIONS[a].name, complaints);
    // The actions the profile leaves alone keep their keys first; an entry cannot take one.
    bindings.clear();
    bindings_made = true;
    for (bool from_profile : {false, true})
        for (int a = 0; a < KEY_ACTION_COUNT; ++a) {
            if ((given[a] != nullptr) != from_profile) continue;
            for (const SDL_Keycode k : wanted[a]) {
                const int other = bound_action(k);
                if (other == a) continue;
                if (other >= 0) {
                    complain(complaints, std::string("vokmar: zindle.ini [Keys] ") +
                                             KEY_ACTIONS[a].name + ": " + SDL_GetKeyName(k) +
                                             " is already " + KEY_ACTIONS[other].name + "'s key; " +
                                             KEY_ACTIONS[a].name + " does not get it");
                    continue;
                }
                bindings.push_back(key_binding{k, a});
            }
        }
    // An action whose keys from the profile were all refused keeps those of its own that are
    // free, rather than none; only an empty entry takes every key away.
    for (int a = 0; a < KEY_ACTION_COUNT; ++a) {
        if (given[a] == nullptr || names_in(*given[a]).empty() ||
            std::any_of(bindings.begin(), bindings.end(),
                        [a](const key_binding &b) { return b.action == a; }))
            continue;
        for (const SDL_Keycode k : own_keys(a))
            if (bound_action(k) < 0) bindings.push_back(key_binding{k, a});
    }
}

void key_bindings_read() {
    std::vector<std::string> complaints;
    key_bindings_set(profile_section_entries("zindle.ini", "Keys"), complaints);
    for (const std::string &line : complaints)
        std::fprintf(stderr, "%s\n", line.c_str());
}

int key_action_of(int sdl_keycode) {
    return bound_action(sdl_keycode);
}
