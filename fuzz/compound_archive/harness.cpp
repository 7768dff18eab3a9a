// Input: one byte N, N bytes of member name, then the archive. Opens the member and walks it with
// reads and seeks of every kind, checking that nothing ever leaves the member.
#include "launcher/compound_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The path is built once per process from its pid, so separate fuzzing processes use different
// files, and each input overwrites the same one.
std::string ScratchFile()
{
    static std::string path =
        (std::filesystem::temp_directory_path() / ("compound-fuzz-" + std::to_string(::getpid()) + ".dat")).string();
    return path;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The name length is clamped to the bytes that remain: with size 5 and data[0] = 200 the name
    // takes 4 bytes and the archive is empty.
    size_t nameLength = std::min<size_t>(data[0], size - 1);
    std::string member(reinterpret_cast<const char*>(data + 1), nameLength);
    const uint8_t* archive = data + 1 + nameLength;
    size_t archiveSize = size - 1 - nameLength;

    const std::string path = ScratchFile();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (archiveSize)
            std::fwrite(archive, 1, archiveSize, f);
        std::fclose(f);
    } else {
        return 0;
    }

    try {
        launcher::TCompoundReaderStream stream(path, member);
        // Seeking 0 from the end returns the member's size, which cannot exceed the archive's
        // bytes.
        const int64_t memberSize = stream.Seek(0, soFromEnd);
        Check(memberSize >= 0 && memberSize <= int64_t(archiveSize));
        Check(stream.Seek(0, soFromBeginning) == 0);
        char buffer[128];
        int64_t total = 0;
        // Read sizes step 1, 8, 15, … 57, 64, then 64 % 61 + 7 = 10, and never exceed 67, so the
        // 128-byte buffer always fits them.
        for (int64_t piece = 1;; piece = piece % 61 + 7) {
            int64_t n = stream.Read(buffer, piece);
            Check(n >= 0 && n <= piece);
            if (n == 0)
                break;
            total += n;
        }
        Check(total == memberSize);
        // Out-of-range seeks return -1 and leave the position at the end reached by the read loop,
        // which the check after them confirms.
        Check(stream.Seek(memberSize + 1, soFromBeginning) == -1);
        Check(stream.Seek(-1, soFromBeginning) == -1);
        Check(stream.Position() == memberSize);
        Check(stream.Seek(-memberSize, soFromCurrent) == 0);
        Check(stream.Seek(INT64_MAX, soFromEnd) == -1);
        Check(stream.Size() == memberSize);
    } catch (const Exception&) {}
    std::remove(path.c_str());
    return 0;
}
