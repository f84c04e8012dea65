// A program run by a test, with its standard output on a pipe: its first
// line, an interrupt as Ctrl-C gives it, and an end at the test's end.
#pragma once

#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct CHILD_PROCESS {
    pid_t pid = -1;
    int out = -1;

    CHILD_PROCESS(const std::string& path, const std::vector<std::string>& args) {
        int p[2];
        if (pipe(p) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(p[1], 1);
            close(p[0]);
            close(p[1]);
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(p[1]);
        out = p[0];
    }
    // Ended as a user's kill would, so it cleans up after itself.
    ~CHILD_PROCESS() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
    CHILD_PROCESS(const CHILD_PROCESS&) = delete;
    CHILD_PROCESS& operator=(const CHILD_PROCESS&) = delete;

    // The first line it prints, waiting at most timeout_ms.
    std::string first_line(int timeout_ms = 5000) {
        std::string line;
        char c;
        while (line.find('\n') == std::string::npos) {
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, timeout_ms) <= 0 || read(out, &c, 1) != 1) break;
            line += c;
        }
        return line;
    }
    // Interrupts it as Ctrl-C would; its exit status, or -1 on a time-out.
    int interrupt(int timeout_ms = 5000) {
        kill(pid, SIGINT);
        for (int waited = 0; waited < timeout_ms; waited += 10) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10000);
        }
        return -1;
    }
};
