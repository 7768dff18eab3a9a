// PG reader at scale: each case is a generated file read and parsed in a fresh child process, so
// the time includes the first touch of the tree's memory and the child's peak resident size is the
// reader's alone. Prints one "name value" line per figure, then a table of the ratios.
//
//   pg_scale [--pgdump PATH] [--reps N] [--oneline-mb N] [--empty-blocks N] [--small]
//
// --small runs the same cases scaled down by 100 (a smoke run); --oneline-mb sets the size of the
// one-line file (64 by default; 1024 for the 1 GB case).
#include "pgformat/pg_format.h"
#include "pgformat/pg_tree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Writes the text in pieces, so the generator never holds the file.
class Writer {
public:
    explicit Writer(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
    ~Writer()
    {
        if (file_)
            std::fclose(file_);
    }
    bool Ok() const { return file_ != nullptr; }
    void Put(const std::string& s)
    {
        std::fwrite(s.data(), 1, s.size(), file_);
        size += s.size();
    }
    size_t size = 0;

private:
    std::FILE* file_;
};

// Layout-like windows; `lineFeeds` false writes the same blocks on one line.
size_t WriteLayout(const std::string& path, size_t bytes, bool lineFeeds)
{
    Writer out(path);
    std::mt19937 rng(11);
    const char* nl = lineFeeds ? "\n" : " ";
    for (int n = 0; out.Ok() && out.size < bytes; ++n) {
        std::string s;
        if (lineFeeds)
            s += "// window " + std::to_string(n) + "\n";
        s += "WINDOW(NAME=W" + std::to_string(n) + ", TYPE=HTML, URL=\"html\\\\page" + std::to_string(rng() % 1000) +
             ".html\", VISIBLE=TRUE)" + nl + "{" + nl;
        s += "  position(X=" + std::to_string(rng() % 1000) + ", Y=-" + std::to_string(rng() % 1000) +
             ", WIDTH=300, HEIGHT=200);" + nl;
        s += "  globe(GLOBE=2, LAT=" + std::to_string(rng() % 90) + ".25, LON=-" + std::to_string(rng() % 180) +
             ".5, DIST=2000.0);" + nl + "}" + nl;
        out.Put(s);
    }
    return out.size;
}

size_t WriteEmptyBlocks(const std::string& path, long count)
{
    Writer out(path);
    std::string chunk;
    for (int k = 0; k < 4096; ++k)
        chunk += "A();";
    long written = 0;
    for (; out.Ok() && written + 4096 <= count; written += 4096)
        out.Put(chunk);
    out.Put(chunk.substr(0, static_cast<size_t>(count - written) * 4));
    return out.size;
}

size_t WriteDeep(const std::string& path, long depth)
{
    Writer out(path);
    std::string open, close;
    for (int k = 0; k < 4096; ++k) {
        open += "A(){";
        close += "}";
    }
    for (long k = 0; out.Ok() && k < depth; k += 4096)
        out.Put(open);
    out.Put("B();");
    for (long k = 0; out.Ok() && k < depth; k += 4096)
        out.Put(close);
    return out.size;
}

struct Run {
    double seconds = 0;
    double peakBytes = 0;
    double pageFaults = 0;
    std::string outcome;
};

bool ReadWhole(const std::string& path, std::string& text)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return false;
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return got == text.size();
}

// Processor time rather than wall time: the machine running the benchmarks may be shared.
double CpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Parses the file in a child: the processor time of the parse alone, the child's peak resident size.
Run ParseInChild(const std::string& path, bool compact)
{
    int fds[2];
    Run run;
    if (::pipe(fds) != 0)
        return run;
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string text;
        char line[256];
        if (!ReadWhole(path, text)) {
            std::snprintf(line, sizeof line, "0 unreadable");
        } else {
            std::string outcome = "ok";
            double start = CpuSeconds();
            try {
                if (compact) {
                    PGTree tree;
                    tree.Parse(text);
                } else {
                    std::vector<PGObject> objects;
                    ReadPG(text, objects);
                }
            } catch (const exception_readPG& error) {
                outcome = "row " + std::to_string(error.row) + ": " + error.message;
            }
            // The time to free the tree is left out on purpose: it is the caller's.
            double seconds = CpuSeconds() - start;
            std::snprintf(line, sizeof line, "%.6f %s", seconds, outcome.c_str());
        }
        ssize_t ignored = ::write(fds[1], line, std::strlen(line));
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    char buffer[256] = {};
    ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    if (n <= 0 || !WIFEXITED(status)) {
        run.outcome = "crashed";
        return run;
    }
    char* rest = nullptr;
    run.seconds = std::strtod(buffer, &rest);
    run.outcome = rest && *rest == ' ' ? rest + 1 : "";
    run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    run.pageFaults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
    return run;
}

// The pgdump tool on the file, output discarded: its peak resident size.
Run DumpInChild(const std::string& pgdump, const std::string& path)
{
    Run run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string a0 = pgdump, a1 = path;
    char* argv[] = {a0.data(), a1.data(), nullptr};
    pid_t child = 0;
    auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&child, pgdump.c_str(), &actions, nullptr, argv, environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        run.outcome = "cannot run " + pgdump;
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.outcome = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : "crashed";
    run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    return run;
}

// The run with the median time (the peak is the largest seen).
Run Median(std::vector<Run> runs)
{
    double peak = 0;
    for (const Run& r : runs)
        peak = std::max(peak, r.peakBytes);
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    Run median = runs[runs.size() / 2];
    median.peakBytes = peak;
    return median;
}

void Print(const char* name, double value) { std::printf("%s %.4g\n", name, value); }

} // namespace

int main(int argc, char** argv)
{
    std::string pgdump;
    int reps = 3;
    long onelineMb = 64;
    long emptyBlocks = 10000000;
    long scale = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--pgdump" && i + 1 < argc)
            pgdump = argv[++i];
        else if (a == "--reps" && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (a == "--oneline-mb" && i + 1 < argc)
            onelineMb = std::atol(argv[++i]);
        else if (a == "--empty-blocks" && i + 1 < argc)
            emptyBlocks = std::atol(argv[++i]);
        else if (a == "--small")
            scale = 100;
        else {
            std::fprintf(stderr,
                         "usage: pg_scale [--pgdump PATH] [--reps N] [--oneline-mb N] [--empty-blocks N] [--small]\n");
            return 2;
        }
    }
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("atlas-pg-scale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string small = (dir / "layout5.pg").string(), large = (dir / "layout50.pg").string();
    size_t smallSize = WriteLayout(small, (size_t(5) << 20) / static_cast<size_t>(scale), true);
    size_t largeSize = WriteLayout(large, (size_t(50) << 20) / static_cast<size_t>(scale), true);

    // The four cases take turns, so that a busy spell of a shared machine falls on every one of them
    // and not on one size of the time ratio.
    std::vector<Run> runs[4];
    for (int k = 0; k < reps; ++k)
        for (int c = 0; c < 4; ++c)
            runs[c].push_back(ParseInChild(c % 2 ? large : small, c >= 2));
    const Run objects5 = Median(runs[0]), objects50 = Median(runs[1]), tree5 = Median(runs[2]), tree50 = Median(runs[3]);
    double mb5 = static_cast<double>(smallSize) / 1e6, mb50 = static_cast<double>(largeSize) / 1e6;
    Print("pg/ReadPG/5MB/MBps", mb5 / objects5.seconds);
    Print("pg/ReadPG/50MB/MBps", mb50 / objects50.seconds);
    Print("pg/ReadPG/time50over5", objects50.seconds / objects5.seconds);
    Print("pg/ReadPG/50MB/peak_over_file", objects50.peakBytes / static_cast<double>(largeSize));
    // The first touches of the tree's memory dominate a first parse; their count shows whether the
    // work grows linearly when the time is disturbed by a shared machine.
    Print("pg/ReadPG/faults50over5", objects50.pageFaults / objects5.pageFaults);
    Print("pg/ReadPG/50MB/faults_per_MB", objects50.pageFaults / mb50);
    Print("pg/PGTree/5MB/MBps", mb5 / tree5.seconds);
    Print("pg/PGTree/50MB/MBps", mb50 / tree50.seconds);
    Print("pg/PGTree/time50over5", tree50.seconds / tree5.seconds);
    Print("pg/PGTree/50MB/peak_over_file", tree50.peakBytes / static_cast<double>(largeSize));
    if (!pgdump.empty()) {
        Run dump = DumpInChild(pgdump, large);
        Print("pg/pgdump/50MB/peak_over_file", dump.peakBytes / static_cast<double>(largeSize));
    }
    std::filesystem::remove(small);
    std::filesystem::remove(large);

    std::string empty = (dir / "empty.pg").string();
    size_t emptySize = WriteEmptyBlocks(empty, emptyBlocks / scale);
    Run emptyTree = ParseInChild(empty, true);
    Print("pg/empty_blocks/PGTree/peak_over_file", emptyTree.peakBytes / static_cast<double>(emptySize));
    if (!pgdump.empty()) {
        Run dump = DumpInChild(pgdump, empty);
        Print("pg/empty_blocks/pgdump/peak_over_file", dump.peakBytes / static_cast<double>(emptySize));
        std::printf("pg/empty_blocks/pgdump/outcome %s\n", dump.outcome.c_str());
    }
    std::filesystem::remove(empty);

    std::string oneline = (dir / "oneline.pg").string();
    size_t onelineSize = WriteLayout(oneline, (size_t(onelineMb) << 20) / static_cast<size_t>(scale), false);
    Run onelineTree = ParseInChild(oneline, true);
    Print("pg/oneline/MB", static_cast<double>(onelineSize) / 1e6);
    Print("pg/oneline/PGTree/MBps", static_cast<double>(onelineSize) / 1e6 / onelineTree.seconds);
    Print("pg/oneline/PGTree/peak_over_file", onelineTree.peakBytes / static_cast<double>(onelineSize));
    std::printf("pg/oneline/PGTree/outcome %s\n", onelineTree.outcome.c_str());
    if (!pgdump.empty()) {
        Run dump = DumpInChild(pgdump, oneline);
        Print("pg/oneline/pgdump/peak_over_file", dump.peakBytes / static_cast<double>(onelineSize));
        std::printf("pg/oneline/pgdump/outcome %s\n", dump.outcome.c_str());
    }
    std::filesystem::remove(oneline);

    std::string deep = (dir / "deep.pg").string();
    size_t deepSize = WriteDeep(deep, 1000000 / scale);
    Run deepObjects = ParseInChild(deep, false);
    Print("pg/deep/ReadPG/seconds", deepObjects.seconds);
    Print("pg/deep/ReadPG/peak_MB", deepObjects.peakBytes / 1e6);
    std::printf("pg/deep/ReadPG/outcome %s\n", deepObjects.outcome.c_str());
    (void)deepSize;
    std::filesystem::remove_all(dir);
    return 0;
}
