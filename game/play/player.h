// The player's motion and controls.
#pragma once

struct actor;

actor *player_step(actor *player);
