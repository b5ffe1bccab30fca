#include "sim/movers.h"

void wanderer_step(actor *) {}
void dog_step(actor *) {}
void snowboarder_step(actor *) {}
void burning_tree_step(actor *) {}
void walking_tree_step(actor *) {}
void mover_list_step() {}
