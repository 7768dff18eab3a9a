// Waiting in tests for what proves a result, never for a fixed time: a condition polled until it
// holds, and the end of every child process the test started (whose effects are then all in).
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace testing_support {

// Polls `done` every millisecond until it returns true (true) or `timeout` has passed (false).
template <class Done> bool WaitUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Whether a child process of this one is still running (one that has ended but is not reaped yet
// does not count: it has done all it will do). A program started through a spawn is a child from
// the moment the spawn returns, so once none is running every start made so far has had its effect.
inline bool ChildProcessRunning()
{
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    bool running = false;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        const std::string path = "/proc/" + std::string(entry->d_name) + "/stat";
        FILE* f = std::fopen(path.c_str(), "r");
        if (!f)
            continue; // ended meanwhile
        char buffer[512] = {};
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        // "pid (name) state ppid ...": the name may hold spaces and parentheses, so read after the last ')'.
        const std::string stat(buffer, n);
        const size_t close = stat.rfind(')');
        char state = 0;
        long parent = 0;
        if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) == 2 &&
            parent == self && state != 'Z' && state != 'X') {
            running = true;
            break;
        }
    }
    closedir(proc);
    return running;
}

// Waits until no child process of this one is running; false when one still is after `timeout`.
inline bool WaitForChildProcesses(std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    return WaitUntil([] { return !ChildProcessRunning(); }, timeout);
}

} // namespace testing_support
