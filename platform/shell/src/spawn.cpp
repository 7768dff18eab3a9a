/*
 * Starts a program detached from this process. Its stdin comes from /dev/null, descriptors from 3
 * up are closed, every signal is reset to default and unblocked, and the child gets its own
 * session. FileActions and Attributes wrap the posix_spawn setup objects so each is destroyed only
 * if its init succeeded. Failures come back as an errno value in SpawnResult::error. On success
 * the pid is returned, and a detached thread waits for the child, collecting and discarding its
 * exit status.
 */
#include "platform/shell_spawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace shell {
namespace {

// Waits for one child so that it never lingers as a zombie. A thread per child keeps us clear of
// any process-wide SIGCHLD handling another part of the program may rely on.
void ReapInBackground(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        // Retries only on EINTR; success or any other error ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

class FileActions {
public:
    FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions()
    {
        if (ok_)
            posix_spawn_file_actions_destroy(&actions_);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    // Records whether init succeeded, so the destructor never destroys an object that was never
    // set up.
    bool ok_ = false;
};

class Attributes {
public:
    Attributes() { ok_ = posix_spawnattr_init(&attr_) == 0; }
    ~Attributes()
    {
        if (ok_)
            posix_spawnattr_destroy(&attr_);
    }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    bool ok() const { return ok_; }
    posix_spawnattr_t* get() { return &attr_; }

private:
    posix_spawnattr_t attr_{};
    bool ok_ = false;
};

} // namespace

SpawnResult Spawn(const SpawnRequest& request)
{
    SpawnResult result;
    if (request.program.empty()) {
        result.error = ENOENT;
        return result;
    }
    FileActions actions;
    Attributes attr;
    if (!actions.ok() || !attr.ok()) {
        result.error = ENOMEM;
        return result;
    }
    // Only stdin is replaced; descriptors 1 and 2 stay inherited.
    int rc = posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    // Descriptors opened without close-on-exec elsewhere in the process must not reach the child.
    if (rc == 0)
        rc = posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
    if (rc == 0 && !request.workingFolder.empty())
        rc = posix_spawn_file_actions_addchdir_np(actions.get(), request.workingFolder.c_str());
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // Each step runs only if the one before succeeded, so rc carries the first failure's code.
    if (rc == 0)
        rc = posix_spawnattr_setsigdefault(attr.get(), &all);
    if (rc == 0)
        rc = posix_spawnattr_setsigmask(attr.get(), &none);
    if (rc == 0)
        rc = posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (rc != 0) {
        result.error = rc;
        return result;
    }

    std::vector<char*> argv;
    // Two extra slots hold argv[0] and the terminating null. Arguments {"a", "b"} give {program,
    // "a", "b", nullptr}.
    argv.reserve(request.arguments.size() + 2);
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& a : request.arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // A bare name such as "tool" is looked up on PATH; any name containing a slash, like "./tool",
    // is used as given.
    const bool search = request.program.find('/') == std::string::npos;
    rc = search ? posix_spawnp(&pid, request.program.c_str(), actions.get(), attr.get(), argv.data(), environ)
                : posix_spawn(&pid, request.program.c_str(), actions.get(), attr.get(), argv.data(), environ);
    if (rc != 0) {
        result.error = rc;
        return result;
    }
    result.pid = pid;
    ReapInBackground(pid);
    return result;
}

} // namespace shell
