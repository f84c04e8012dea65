// A listening socket on 127.0.0.1 standing in for a TCP serial server.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

struct LISTENER {
    int fd = -1; // -1 when the port could not be had
    int port = 0;
    // On at_port, or any free port for 0. A restarted server can take its
    // port again while the old connection is in TIME_WAIT.
    explicit LISTENER(int at_port = 0) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(at_port));
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0) {
            close(fd);
            fd = -1;
            return;
        }
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~LISTENER() {
        if (fd >= 0) close(fd);
    }
    LISTENER(const LISTENER&) = delete;
    LISTENER& operator=(const LISTENER&) = delete;
    std::string device() const { return "tcp:127.0.0.1:" + std::to_string(port); }
};
