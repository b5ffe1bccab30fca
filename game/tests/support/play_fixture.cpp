#include "support/play_fixture.h"

#include "play/motion.h"
#include "play/player.h"
#include "play/runs.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "sim/spawn.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"

std::vector<int> sounds_heard;

void play_fresh(int view_width, int view_height) {
    world_fresh(view_width, view_height);
    play_state_clear();
}

void play_state_clear() {
    // Start-up's block for the string cache: a finished run refreshes the status texts.
    if (string_cache == nullptr) string_cache_allocate();
    fast_mode = false;
    style_points = 0;
    slalom_active = freestyle_active = tree_slalom_active = false;
    random_seed(1);
    sounds_heard.clear();
    sound_request_observer = [](int id) { sounds_heard.push_back(id); };
}

void play_done() {
    sound_request_observer = nullptr;
}

actor *player_make(int32_t appearance, int16_t dx, int16_t dy, int16_t z, int16_t dz, int16_t x,
                   int16_t y) {
    actor *p = actor_create_with_appearance(KIND_PLAYER, appearance);
    if (p == nullptr) return nullptr;
    player_actor = tracked_actor = p;
    actor_move(p, x, y, z);
    p->dx = dx;
    p->dy = dy;
    p->dz = dz;
    return p;
}

void random_next_returns(int16_t value) {
    // The generator's multiplier is odd, so it has an inverse modulo 2^32 (Newton's iteration
    // doubles the correct low bits each round).
    constexpr uint32_t a = 214013u;
    uint32_t inverse = a;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    const uint32_t wanted = static_cast<uint32_t>(value) << 16;
    random_seed((wanted - 2531011u) * inverse);
}
