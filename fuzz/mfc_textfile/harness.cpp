// The framework's text-file reader: any bytes give lines whose lengths and line ends add up to the
// file, through both ReadString forms and raw reads mixed in, without reading out of bounds.
#include "platform/mfc/file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/mfc_textfile_fuzz_" + std::to_string(::getpid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TempPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    // Whole lines: every byte is accounted for as line text or a line end.
    {
        CStdioFile in;
        if (in.Open(path.c_str(), CFile::modeRead)) {
            size_t accounted = 0;
            CString line;
            while (in.ReadString(line)) {
                accounted += size_t(line.GetLength());
                size_t end = accounted;
                if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
                    accounted += 2;
                else if (end < size && data[end] == '\n')
                    accounted += 1;
            }
            if (accounted != size)
                std::abort();
        }
    }
    // The buffer form with a small size, switching to raw reads now and then.
    {
        CStdioFile in;
        if (in.Open(path.c_str(), CFile::modeRead)) {
            char buffer[7];
            char raw[3];
            int turn = 0;
            for (;;) {
                if (++turn % 5 == 0) {
                    if (in.Read(raw, sizeof raw) == 0)
                        break;
                    continue;
                }
                if (!in.ReadString(buffer, sizeof buffer))
                    break;
            }
            if (in.GetPosition() != size)
                std::abort();
        }
    }
    ::unlink(path.c_str());
    return 0;
}
