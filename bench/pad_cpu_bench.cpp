// The game standing at the start of the slope in its own event loop on a real X server, with
// one of SDL's virtual game controllers plugged in ("pad") or none: the CPU time of the whole
// process over the measured seconds, after a second to settle. A pad keeps SDL from sleeping
// until the next event, so the loop looks for events at its own pace instead (shell/app.cpp).
//
// Usage: pad_cpu_bench [pad] [seconds]   (needs DISPLAY; bench/desktop_cpu.sh runs it)
#include <SDL.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/gamepad.h"
#include "shell/shell.h"
#include "support/shell_fixture.h"

namespace {

std::atomic<double> cpu_start_ms, cpu_end_ms;

double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

Uint32 measure_start(Uint32, void *) {
    cpu_start_ms = process_cpu_ms();
    return 0;
}

Uint32 measure_end(Uint32, void *) {
    cpu_end_ms = process_cpu_ms();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const bool with_pad = argc > 1 && std::strcmp(argv[1], "pad") == 0;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 8;
    if (seconds <= 0 || !shell_start()) {
        std::fprintf(stderr, "pad_cpu_bench: no game (is DISPLAY set?)\n");
        return 1;
    }
    if (with_pad && virtual_pad_attach() < 0) {
        std::fprintf(stderr, "pad_cpu_bench: no virtual pad: %s\n", SDL_GetError());
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return 1;
    SDL_AddTimer(1000, measure_start, nullptr);
    SDL_AddTimer(static_cast<Uint32>(1000 + seconds * 1000), measure_end, nullptr);
    event_loop();
    const int pads = gamepad_count();
    shell_finish();
    const double percent = (cpu_end_ms - cpu_start_ms) / (seconds * 10.0);
    std::printf("%.2f %d\n", percent, pads);
    return 0;
}
