#pragma once
// Runs this test program again as a child process with extra environment variables, for tests that need a second
// process. The child's code is a probe that a test file runs from a static initialiser when its variable is set, so
// the child never reaches the tests.

#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace selftest {

struct Child {
    pid_t pid = -1;
    int toChild = -1;   ///< the child's standard input
    int fromChild = -1; ///< the child's standard output
};

// Starts /proc/self/exe with the current environment plus extra ("NAME=value"). pid -1 on failure.
inline Child Start(const std::vector<std::string>& extra)
{
    Child c;
    int in[2], out[2];
    if (pipe(in) != 0)
        return c;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return c;
    }
    std::vector<std::string> envText(extra);
    for (char** e = environ; *e; ++e)
        envText.emplace_back(*e);
    std::vector<char*> env;
    for (auto& s : envText)
        env.push_back(s.data());
    env.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execve(exe, argv, env.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    c.pid = pid;
    c.toChild = in[1];
    c.fromChild = out[0];
    return c;
}

// One line of the child's output without its end, or "" when none came within timeoutMs of real time.
inline std::string ReadLine(const Child& c, int timeoutMs = 10000)
{
    std::string line;
    for (;;) {
        pollfd p{c.fromChild, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return line;
        char ch;
        if (read(c.fromChild, &ch, 1) != 1 || ch == '\n')
            return line;
        line += ch;
    }
}

// Closes the child's input (a probe that waits for it ends) and waits for it; its exit status, or -1.
inline int Finish(Child& c, bool kill = false)
{
    if (kill)
        ::kill(c.pid, SIGKILL);
    close(c.toChild);
    close(c.fromChild);
    int status = 0;
    if (waitpid(c.pid, &status, 0) != c.pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace selftest
