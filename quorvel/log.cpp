#include "log.h"

#include <cstdarg>
#include <cstdio>

void qvl_log(int, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}
