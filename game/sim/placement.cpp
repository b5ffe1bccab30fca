/*
 * Holds the placement store and its lists as globals; a reset list has a null first, which
 * mover_list_step takes as nothing to walk.
 */
#include "sim/placement.h"

placement *placement_store;
uint16_t placement_count;

placement_list slalom_list;
placement_list tree_slalom_list;
placement_list freestyle_list;
placement_list lift_tower_list;
placement_list chair_monster_list;

void placement_list_reset(placement_list &list) { list.first = nullptr; }

placement *placement_append(placement_list &, const placement &) { return nullptr; }

actor *placement_bring_in(placement *) { return nullptr; }

void placement_list_scan(placement_list &) {}
