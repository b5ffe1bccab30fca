// The soak: a hundred thousand ticks of random play with window-size changes and new games.
// The long version is bench/soak.sh.
#include <gtest/gtest.h>

#include <iostream>

#include "shell/platform.h"
#include "support/soak_driver.h"

namespace {

TEST(Soak, HundredThousandTicksOfRandomPlay) {
    soak_options options;
    options.ticks = 100000;
    const soak_report r = soak_run(options);
    std::cout << soak_summary(r);
    ASSERT_TRUE(r.started) << "the sprites could not be loaded";
    EXPECT_EQ(r.ticks, options.ticks);
    EXPECT_EQ(r.other_checks, 0) << "first at tick " << r.first_other_tick << ", line "
                                 << r.first_other_line;
    EXPECT_EQ(r.invariant_breaks, 0) << "first at tick " << r.first_invariant_tick << ": "
                                     << r.first_invariant_break;
    // The play reached every rule that makes a sound, the monsters' included, ran the pool
    // dry, and changed the window and the game many times.
    for (int id = SOUND_CRASH; id <= SOUND_ROAR; ++id) EXPECT_GT(r.sounds[id], 0) << "sound " << id;
    EXPECT_GT(r.pool_exhausted, 0);
    EXPECT_EQ(r.most_actors, 100);
    EXPECT_GT(r.games, 5);
    EXPECT_GT(r.resizes, 20);
}

} // namespace
