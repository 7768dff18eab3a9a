// Starting a native program from an argument vector (no shell in between).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace shell {

struct SpawnRequest {
    std::string program;                // native path; without a '/' it is looked up on PATH
    std::vector<std::string> arguments; // argv[1..]; argv[0] is the program as given
    std::string workingFolder;          // native folder for the child, or empty for ours
};

struct SpawnResult {
    pid_t pid = -1; // the child's process id, -1 when it could not start
    int error = 0;  // errno of the failure
    explicit operator bool() const { return pid > 0; }
};

// Starts the child in a session of its own, with default signal handling and an empty signal mask,
// standard input from /dev/null and no descriptor above 2; our own current folder is untouched.
// The child is reaped in the background when it ends, so none is left as a zombie.
SpawnResult Spawn(const SpawnRequest& request);

} // namespace shell
