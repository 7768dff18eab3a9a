// Test helper standing for the started program: appends one line per start to the file named by
// $START_RECORD_OUT: "argc=N|argv0=...|cwd=...". Appending lets a test count starts.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* out = std::getenv("START_RECORD_OUT");
    if (!out)
        return 2;
    char cwd[4096];
    std::string line =
        "argc=" + std::to_string(argc) + "|argv0=" + argv[0] + "|cwd=" + (getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
    FILE* f = std::fopen(out, "ab");
    if (!f)
        return 3;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
    return 0;
}
