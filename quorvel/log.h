// The daemon's log lines: standard error, and also the system log (facility daemon, ident
// quorvel) once log_to_system has been called, for a daemon in the background.
#pragma once

#include <syslog.h>

// Writes one line, formatted as given (the format ends with its newline); priority is a
// syslog level.
[[gnu::format(printf, 2, 3)]] void qvl_log(int priority, const char *format, ...);

// From now on every line also goes to the system log's socket at path (normally /dev/log).
void log_to_system(const char *path);
