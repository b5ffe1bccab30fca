#include "world/sprites.h"

sprite *sprite_table;

bool sprite_is_flat(uint16_t id) { return id == 27 || id == 82; }

void sprite_table_fill_sizes() {
    for (int id = 1; id < SPRITE_COUNT; ++id) {
        sprite &s = sprite_table[id];
        s.width = sprite_sizes[id].width;
        s.height = sprite_sizes[id].height;
        s.area = static_cast<int16_t>(s.width * s.height);
    }
}
