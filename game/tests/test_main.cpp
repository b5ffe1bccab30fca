#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/test_deadline.h"

namespace {

// Every test runs under its time limit.
class deadline_listener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &t) override {
        test_deadline_start(std::string(t.test_suite_name()) + "." + t.name(),
                            TEST_DEADLINE_SECONDS);
    }
    void OnTestEnd(const testing::TestInfo &) override { test_deadline_stop(); }
};

} // namespace

// Every game test runs without a display or an audio device unless it asks for one.
int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new deadline_listener);
    return RUN_ALL_TESTS();
}
