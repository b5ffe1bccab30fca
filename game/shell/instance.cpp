// One game per user: the first start listens on a Unix socket in a directory only its user can
// enter; a later start finds it, asks the running game to come to the front, and ends.
#include <SDL.h>

#include <fcntl.h>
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

int listener = -1;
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

void accept_requests() {
    while (!stopping) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        char request[16] = {};
        const ssize_t n = read(fd, request, sizeof request - 1);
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
            stopping = false;
            accept_thread = std::thread(accept_requests);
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
    shutdown(listener, SHUT_RDWR); // wakes the blocked accept
    if (accept_thread.joinable()) accept_thread.join();
    close(listener);
    listener = -1;
    unlink(socket_path.c_str());
}
