// The daemon's log lines: standard error, and the system log once the daemon runs in the
// background.
#pragma once

#include <syslog.h>

// Writes one line (format without the newline's worries: the text is written as formatted).
[[gnu::format(printf, 2, 3)]] void qvl_log(int priority, const char *format, ...);
