// The parts of the platform seam that need no window: clock, fixed blocks, check reports.
#include "shell/platform.h"

#include <SDL.h>

#include <cstdlib>

#include "shell/shell.h"

const uint32_t *clock_override;
int fixed_block_fail_after;
unsigned check_report_count;
unsigned check_report_last_line;
void (*check_report_handler)(const char *source, unsigned line);

uint32_t clock_milliseconds() {
    if (clock_override != nullptr) return *clock_override;
    return static_cast<uint32_t>(SDL_GetTicks64());
}

void *fixed_block(size_t bytes) {
    if (fixed_block_fail_after > 0 && --fixed_block_fail_after == 0) {
        fixed_block_fail_after = 1; // stays failing until a test sets it back to 0
        return nullptr;
    }
    return std::calloc(1, bytes);
}

void check_report(const char *source, unsigned line) {
    ++check_report_count;
    check_report_last_line = line;
    if (check_report_handler != nullptr) check_report_handler(source, line);
}
