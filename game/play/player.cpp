/*
 * The step here hands back the same actor, unchanged.
 */
#include "play/player.h"

actor *player_step(actor *player) { return player; }
