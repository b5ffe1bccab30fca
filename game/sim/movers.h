// The computer-driven actors: figures, dogs, snowboarders, trees, lift chairs and monsters.
#pragma once

struct actor;
struct placement;

void wanderer_step(actor *a);
void dog_step(actor *a);
void snowboarder_step(actor *a);
void burning_tree_step(actor *a);
void walking_tree_step(actor *a);
void mover_list_step();
