// What happens when two actors meet.
#pragma once

struct actor;

// a acts on b; called for each overlapping pair in which something changed this tick.
void collision_outcome(actor *a, actor *b);
