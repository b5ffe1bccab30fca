#include "log.h"

#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// The system log is written to directly, not through syslog(3), so that the socket can be
// chosen: tests point the daemon at their own.
static const char *system_log_path; // null: standard error only
static int system_log_fd = -1;
static pthread_mutex_t system_log_lock = PTHREAD_MUTEX_INITIALIZER;

void log_to_system(const char *path) {
    system_log_path = path;
}

static bool connect_system_log() {
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    if (strlen(system_log_path) >= sizeof addr.sun_path) return false;
    strcpy(addr.sun_path, system_log_path);
    system_log_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (system_log_fd < 0) return false;
    if (connect(system_log_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) return true;
    close(system_log_fd);
    system_log_fd = -1;
    return false;
}

// "<PRI>Mmm dd hh:mm:ss quorvel[PID]: TEXT", the form the local log daemons read. A log
// daemon that was restarted is connected to again; a missing one costs nothing.
static void send_system_log(int priority, std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
    std::string message = "<" + std::to_string(LOG_DAEMON | priority) + ">" + stamp + " quorvel[" +
                          std::to_string(getpid()) + "]: " + text;
    pthread_mutex_lock(&system_log_lock);
    for (int attempt = 0; attempt < 2; attempt++) {
        if (system_log_fd < 0 && !connect_system_log()) break;
        if (send(system_log_fd, message.data(), message.size(), MSG_NOSIGNAL) >= 0) break;
        close(system_log_fd);
        system_log_fd = -1;
    }
    pthread_mutex_unlock(&system_log_lock);
}

void qvl_log(int priority, const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int len = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(len > 0 ? static_cast<size_t>(len) : 0, '\0');
    vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    fputs(text.c_str(), stderr);
    if (system_log_path != nullptr) send_system_log(priority, text);
}
