// A listening socket on 127.0.0.1 standing in for a TCP serial server.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

struct LISTENER {
    int fd = -1;
    int port = 0;
    LISTENER() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 1);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~LISTENER() { close(fd); }
    LISTENER(const LISTENER&) = delete;
    LISTENER& operator=(const LISTENER&) = delete;
    std::string device() const { return "tcp:127.0.0.1:" + std::to_string(port); }
};
