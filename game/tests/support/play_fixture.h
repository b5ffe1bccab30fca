// Helpers for the tests of the player, the band spawner and the layout: a fresh world with the
// game state of the player cleared, control over the random stream, and a record of sounds.
#pragma once

#include <cstdint>
#include <vector>

struct actor;

// world_fresh plus: fast mode off, no style points, no run active, random state 1, no sounds
// heard, sound requests recorded.
void play_fresh(int view_width = 640, int view_height = 480);
// The same without the world_fresh, for a world another fixture has just made.
void play_state_clear();
// Stops recording sounds; for TearDown.
void play_done();

// The sound ids requested since play_fresh.
extern std::vector<int> sounds_heard;

// A player of kind 0 at (x, y, z) with the given appearance and velocity; it is player_actor
// and the tracked actor.
actor *player_make(int32_t appearance, int16_t dx = 0, int16_t dy = 0, int16_t z = 0,
                   int16_t dz = 0, int16_t x = 0, int16_t y = 0);

// Sets the random state so that the next random_number() returns value (0..32767).
void random_next_returns(int16_t value);
