#include <gtest/gtest.h>

#include <cstdlib>

// Every game test runs without a display or an audio device unless it asks for one.
int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
