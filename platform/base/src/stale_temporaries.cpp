// Temporary files of WriteAll whose writer died before its rename.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace files {
namespace {

bool AllDigits(std::string_view text)
{
    // The 18-digit cap keeps the number within long long for atoll.
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The writer's process id of a name "<name>.tmp-<pid>-<n>", or 0 for a name of another kind.
pid_t WriterOf(std::string_view name)
{
    // The last ".tmp-" counts, and a name that starts with it is refused; "store.tmp-1234-7" gives
    // 1234.
    size_t mark = name.rfind(".tmp-");
    if (mark == std::string_view::npos || mark == 0)
        return 0;
    std::string_view rest = name.substr(mark + 5);
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1)))
        return 0;
    long long pid = std::atoll(std::string(rest.substr(0, dash)).c_str());
    return pid > 0 && pid <= 0x7fffffff ? pid_t(pid) : 0;
}

// Signal 0 only probes whether the process exists.
bool ProcessIsGone(pid_t pid)
{
    // EPERM: the process exists, under another user.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

// Returns how many files were removed, or 0 when the folder cannot be opened.
int RemoveStaleTemporaries(const std::string& nativeFolder)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(nativeFolder.c_str()), &::closedir);
    if (!dir)
        return 0;
    int folder = ::dirfd(dir.get());
    int removed = 0;
    while (dirent* entry = ::readdir(dir.get())) {
        pid_t pid = WriterOf(entry->d_name);
        // Files of this process and of any writer still alive are kept.
        if (pid == 0 || pid == ::getpid() || !ProcessIsGone(pid))
            continue;
        struct stat st {};
        // The entry is not followed through a symlink; only regular files owned by the current
        // user are removed.
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        if (::unlinkat(folder, entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace files
