// Temporary: the timer, strings and message boxes until the desktop shell lands.
#include "shell/platform.h"

bool paused;
int32_t timer_period;
uint32_t timer_stop_time;

void timer_start() {}
void timer_stop() {}
void fatal_warning(const char *) {}
const char *load_string(unsigned) { return ""; }
void sound_play(int) {}
void (*sound_request_observer)(int id);
