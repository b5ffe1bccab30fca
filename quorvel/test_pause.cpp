/*
 * Opens one FIFO twice, to write and then to read; each open blocks until a peer holds the
 * opposite end.
 */
#include "test_pause.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

void test_pause(const char *fifo, const std::string &message) {
    if (fifo == nullptr) return;
    int fd = open(fifo, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    dprintf(fd, "%s\n", message.c_str());
    close(fd);
    fd = open(fifo, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[64];
    // Bytes are discarded; read returns 0 once the last writer closes.
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
}
