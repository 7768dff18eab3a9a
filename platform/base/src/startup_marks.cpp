// Start-up marks, appended to the file ATLAS_STARTUP_MARKS names.
#include "platform/startup_marks.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

namespace platform {
namespace {

// The stages already written, and the file; read once.
struct Marks {
    const char* file = std::getenv("ATLAS_STARTUP_MARKS");
    std::set<std::string> seen;
};

Marks& TheMarks()
{
    static Marks marks;
    return marks;
}

} // namespace

void MarkStartupStage(const char* stage)
{
    Marks& marks = TheMarks();
    if (!marks.file || !*marks.file || !stage || !marks.seen.insert(stage).second)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (FILE* f = std::fopen(marks.file, "a")) {
        std::fprintf(f, "%s %.3f\n", stage, double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6);
        std::fclose(f);
    }
}

} // namespace platform
