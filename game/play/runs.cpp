#include "play/runs.h"

bool slalom_active;
bool freestyle_active;
bool tree_slalom_active;
int32_t run_start_time;
int32_t run_time;
placement *next_gate;
placement *slalom_first_gate;
placement *tree_slalom_first_gate;

// Filled in with the course runs.
void run_check_slalom(actor *, int16_t, int16_t) {}
void run_check_freestyle(actor *, int16_t, int16_t) {}
void run_check_tree_slalom(actor *, int16_t, int16_t) {}
