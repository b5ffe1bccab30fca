// The player's keys: [Keys] sections of a real zindle.ini against the actions the keys then
// give, and what the game says on standard error about the entries it cannot follow.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "play/keys.h"
#include "shell/key_bindings.h"
#include "shell/shell.h"
#include "support/scores_fixture.h"

namespace {

// The same key can appear in several rows with different results, so a press has meaning only
// under the section its row has just loaded.
struct press {
    SDL_Keycode key;
    int game_key; // what the press gives; KEY_NONE for nothing
};

// The game key of a key press as the event handler sees it (keypad keys by their scancode).
int game_key_for(SDL_Keycode key) {
    // The scancode is derived from the keycode, so SDLK_KP_0 arrives with the keypad's own
    // scancode and can be told apart from SDLK_INSERT, which gives the same game key by default.
    return game_key_of(SDL_GetScancodeFromKey(key), key, 0);
}

// Each row loads one profile and then checks two results of the same read: the complete text on
// standard error and the game key of each listed press. Rows list the keys an action must lose as
// well as those it gains: Hop=Space has to give Space KEY_INSERT and leave Insert and keypad 0
// with KEY_NONE.
TEST(KeyBindings, ProfileSectionsAgainstTheActionsTheirKeysGive) {
    const struct {
        const char *what;
        const char *section; // the [Keys] section's lines
        std::vector<press> presses;
        // An empty list demands silence, because the whole captured text is compared.
        // Hop=Spcae,Space,Spcae expects a single line although the bad name stands there twice.
        std::vector<std::string> said; // the lines on standard error, in order
    } cases[] = {
        {"no section: today's keys",
         "",
         {{SDLK_INSERT, KEY_INSERT},
          {SDLK_KP_0, KEY_INSERT},
          {SDLK_PAGEUP, KEY_PAGE_UP},
          {SDLK_KP_9, KEY_PAGE_UP},
          {SDLK_F2, KEY_F2},
          {SDLK_F3, KEY_F3},
          {SDLK_f, KEY_FAST_MODE},
          {SDLK_g, KEY_RIVAL},
          {SDLK_F11, KEY_F11},
          {SDLK_ESCAPE, KEY_ESCAPE},
          {SDLK_RETURN, KEY_ENTER},
          {SDLK_SPACE, KEY_NONE},
          {SDLK_KP_5, KEY_NONE}},
         {}},
        {"remapped: the entry's keys replace the action's own",
         "Hop=Space\nTurnLeft=A\nPause=P\n",
         {{SDLK_SPACE, KEY_INSERT},
          {SDLK_INSERT, KEY_NONE},
          {SDLK_KP_0, KEY_NONE},
          {SDLK_a, KEY_LEFT},
          {SDLK_LEFT, KEY_NONE},
          {SDLK_p, KEY_F3},
          {SDLK_F3, KEY_NONE},
          {SDLK_RIGHT, KEY_RIGHT}},
         {}},
        {"two keys, names in any case, blanks around them",
         "hop = Insert , space\nTrick=Keypad Enter\nContinue=Return\n",
         {{SDLK_INSERT, KEY_INSERT},
          {SDLK_SPACE, KEY_INSERT},
          {SDLK_KP_0, KEY_NONE},
          {SDLK_KP_ENTER, KEY_TRICK},
          {SDLK_RETURN, KEY_ENTER}},
         {}},
        {"an unknown key name is left out, once",
         "Hop=Spcae,Space,Spcae\nPause=Nothing\n",
         {{SDLK_SPACE, KEY_INSERT}, {SDLK_F3, KEY_F3}},
         {"vokmar: zindle.ini [Keys] Hop: there is no key named \"Spcae\"; it is ignored",
          "vokmar: zindle.ini [Keys] Pause: there is no key named \"Nothing\"; it is ignored"}},
        {"an unknown action",
         "Jump=Space\n",
         {{SDLK_SPACE, KEY_NONE}, {SDLK_INSERT, KEY_INSERT}},
         {"vokmar: zindle.ini [Keys]: there is no action named \"Jump\"; it is ignored"}},
        {"a key another action keeps",
         "Hop=F3\n",
         {{SDLK_F3, KEY_F3}, {SDLK_INSERT, KEY_INSERT}},
         {"vokmar: zindle.ini [Keys] Hop: F3 is already Pause's key; Hop does not get it"}},
        {"two entries on one key",
         "Hop=Space\nPause=Space,P\n",
         {{SDLK_SPACE, KEY_INSERT}, {SDLK_p, KEY_F3}, {SDLK_F3, KEY_NONE}},
         {"vokmar: zindle.ini [Keys] Pause: Space is already Hop's key; Pause does not get it"}},
        {"a key freed by one entry taken by another; an empty entry leaves no key",
         "FastMode=\nRival=F\n",
         {{SDLK_f, KEY_RIVAL}, {SDLK_g, KEY_NONE}},
         {}},
    };
    for (const auto &c : cases) {
        config_home_fresh();
        // Another section comes first, so the reader has to find [Keys] further down in the
        // profile.
        file_put(profile_path(), std::string("[Vok]\nSS=-1000 \n[Keys]\n") + c.section);
        // The capture encloses just the read. It has to be ended in the same round, since
        // googletest allows one capture of standard error at a time.
        testing::internal::CaptureStderr();
        key_bindings_read();
        const std::string said = testing::internal::GetCapturedStderr();
        std::string expected;
        for (const std::string &line : c.said)
            expected += line + "\n";
        EXPECT_EQ(said, expected) << c.what;
        for (const press &p : c.presses)
            EXPECT_EQ(game_key_for(p.key), p.game_key) << c.what << ": " << SDL_GetKeyName(p.key);
    }
    // The bindings outlive the test, and the last row leaves F on KEY_RIVAL and G on nothing.
    // Reading again from a fresh configuration keeps that from reaching later tests.
    config_home_fresh();
    key_bindings_read();
}

} // namespace
