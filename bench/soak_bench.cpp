// The long soak: random play for a million ticks (or the count given), every tick checked as
// in the soak test. Prints the figures; exits 1 when an internal check other than the full
// actor pool fired or the pool was found broken after a tick.
#include <cstdio>
#include <cstdlib>

#include "support/soak_driver.h"

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    soak_options options;
    options.ticks = argc > 1 ? std::atol(argv[1]) : 1000000;
    if (argc > 2) options.seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const soak_report r = soak_run(options);
    std::printf("soak: seed %u\n%s", options.seed, soak_summary(r).c_str());
    if (r.seconds > 0) std::printf("%.0f ticks per second\n", r.ticks / r.seconds);
    const bool ok = r.started && r.ticks == options.ticks && r.other_checks == 0 &&
                    r.invariant_breaks == 0;
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
