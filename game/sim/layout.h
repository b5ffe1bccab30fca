// The fixed layout of the slope and the start of a new game.
#pragma once

// Builds the five placement lists, filling the store in a fixed order.
void slope_layout();
// The title, version and help images at the top of the slope; plain actors, not placements.
void top_signs_place();
// Resets the global game state for a new game; always true.
bool game_reset();
// Creates the player, lays out the slope and starts the timer; false without a player.
bool new_game();
