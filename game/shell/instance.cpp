// One game per user: the first start listens on a Unix socket in a directory only its user can
// enter; a later start finds it, asks the running game to come to the front, and ends. The
// listener waits for each client's request a short while only, so a process that connects and
// says nothing holds up neither later starts nor the game's exit.
#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "shell/shell.h"

namespace {

// How long a client that connected may take to send its request.
constexpr int REQUEST_WAIT_MS = 200;

int listener = -1;
int wake = -1; // an event the exit signals, to end every wait of the listener at once
std::string socket_path;
std::thread accept_thread;
std::atomic<bool> stopping;

// A directory that belongs to this user and nobody else can enter.
bool private_directory(const std::string &dir) {
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string channel_path() {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && private_directory(runtime))
        return std::string(runtime) + "/vokmar.sock";
    const std::string dir = "/tmp/vokmar-" + std::to_string(geteuid());
    mkdir(dir.c_str(), 0700);
    if (!private_directory(dir)) return {};
    return dir + "/instance.sock";
}

bool address_of(const std::string &path, sockaddr_un &addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

// True when a running game answered and was asked to come forward.
bool ask_running_game(const sockaddr_un &addr) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool reached = connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    if (reached) {
        const char request[] = "raise\n";
        (void)!write(fd, request, sizeof request - 1);
    }
    close(fd);
    return reached;
}

// Waits until fd is readable, the exit is signalled or timeout_ms (-1: no limit) have
// passed; true only in the first case.
bool readable(int fd, int timeout_ms) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
        const int n = poll(fds, 2, timeout_ms);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && !stopping && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
               (fds[1].revents & POLLIN) == 0;
    }
}

void accept_requests() {
    while (!stopping) {
        if (!readable(listener, -1)) return; // the exit, or a listener that broke
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
            return;
        }
        char request[16] = {};
        ssize_t n = -1;
        if (readable(fd, REQUEST_WAIT_MS)) n = read(fd, request, sizeof request - 1);
        close(fd);
        if (stopping) return;
        if (n > 0 && std::strncmp(request, "raise", 5) == 0) {
            SDL_Event e{};
            e.type = raise_event_type;
            SDL_PushEvent(&e);
        }
    }
}

} // namespace

bool single_instance_claim() {
    socket_path = channel_path();
    sockaddr_un addr;
    // Without a private place for the channel the game still runs, only unguarded.
    if (socket_path.empty() || !address_of(socket_path, addr)) return true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0) return true;
        if (bind(listener, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0 &&
            listen(listener, 4) == 0) {
            wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (wake < 0) { // no way to stop a listener: go unguarded rather than hang at exit
                close(listener);
                listener = -1;
                unlink(socket_path.c_str());
                return true;
            }
            stopping = false;
            accept_thread = std::thread(accept_requests);
            // Exits that skip the normal teardown (the display connection lost, for one, ends
            // the process from inside the window system's library) must still stop the
            // listener first: a running thread left to its static destructor aborts.
            static const bool released_at_exit = std::atexit(single_instance_release) == 0;
            (void)released_at_exit;
            return true;
        }
        const int bind_error = errno;
        close(listener);
        listener = -1;
        if (bind_error != EADDRINUSE) return true;
        if (ask_running_game(addr)) return false;
        // Nobody answers: a game that died left its socket behind.
        unlink(socket_path.c_str());
    }
    return true;
}

void single_instance_release() {
    if (listener < 0) return;
    stopping = true;
    const uint64_t one = 1;
    (void)!write(wake, &one, sizeof one); // ends the listener's wait, whatever it waits for
    if (accept_thread.joinable()) accept_thread.join();
    close(wake);
    wake = -1;
    close(listener);
    listener = -1;
    unlink(socket_path.c_str());
}
