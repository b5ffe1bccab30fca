// The soak: a hundred thousand ticks of random play with window-size changes and new games.
// The long version is bench/soak.sh.
#include <gtest/gtest.h>

#include <iostream>

#include "shell/platform.h"
#include "support/soak_driver.h"
#include "support/test_deadline.h"

namespace {

TEST(Soak, HundredThousandTicksOfRandomPlay) {
    // About ten seconds in the sanitizer build alone, and over a minute beside the whole suite
    // on a busy machine. A fault that makes play slow stops it at the time limit with its
    // figures; one that never returns from a tick is stopped later still by the test's own
    // limit, which shows the figures last noted.
    test_deadline_extend(280);
    soak_options options;
    options.ticks = 100000;
    options.time_limit = 240;
    options.progress = [](const soak_report &seen) { test_deadline_note(soak_summary(seen)); };
    const soak_report r = soak_run(options);
    std::cout << soak_summary(r);
    ASSERT_TRUE(r.started) << "the sprites could not be loaded";
    EXPECT_FALSE(r.out_of_time) << "play stopped at the time limit after " << r.ticks << " ticks";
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
