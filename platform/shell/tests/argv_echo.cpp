// Test helper: writes what it was started with to the file named by $ARGV_ECHO_OUT, as NUL-separated
// records "cwd=...", "session=0|1", "fds=0,1,2", then one "arg=..." per argument. Written to a
// temporary name and renamed, so a reader sees it whole.
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    const char* out = std::getenv("ARGV_ECHO_OUT");
    if (!out)
        return 2;
    std::string data;
    auto record = [&](const std::string& r) {
        data += r;
        data += '\0';
    };
    char cwd[4096];
    record(std::string("cwd=") + (getcwd(cwd, sizeof cwd) ? cwd : "?"));
    record(std::string("session=") + (getsid(0) == getpid() ? "1" : "0"));
    std::string fds;
    if (DIR* dir = opendir("/proc/self/fd")) {
        const int own = dirfd(dir);
        std::vector<int> list;
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            int fd = std::atoi(e->d_name);
            if (fd != own)
                list.push_back(fd);
        }
        closedir(dir);
        for (size_t i = 0; i < list.size(); ++i)
            fds += (i ? "," : "") + std::to_string(list[i]);
    }
    record("fds=" + fds);
    for (int i = 1; i < argc; ++i)
        record(std::string("arg=") + argv[i]);
    std::string tmp = std::string(out) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return 3;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    return std::rename(tmp.c_str(), out) == 0 ? 0 : 4;
}
