// The free-space reserve (-o reserve=SIZE or reserve=N%): when the space that users may still
// write falls below it, a background thread deletes the oldest files until it is free again,
// so writers rarely meet a full device and other programs on the file system never do. 0 (the
// default) keeps none: room is made only when a write finds the device full.
#pragma once

#include <cstdint>

#include "worker.h"

struct qvl_reserve {
    uint64_t bytes = 0;   // the reserve; 0: none
    unsigned percent = 0; // as given with %, of the device's size; bytes is set from it
    qvl_worker worker;    // the watcher; woken when free space fell below the reserve
};

// SIZE is a byte count with an optional K, M, G or T (powers of 1024); N% is 0 to 99 % of the
// device. False for anything else.
bool parse_reserve(const char *text, qvl_reserve &reserve);

struct qvl_state;

// At start-up: works out a percentage against the device; a reserve that leaves no room to
// write is refused (false, after its log line).
bool reserve_prepare(qvl_state &state);
// The watcher, from the first request on, until the mount ends.
void reserve_start(qvl_state &state);
void reserve_stop(qvl_state &state);
// After a write: wakes the watcher when free space has fallen below the reserve.
void reserve_note_write(qvl_state &state);
