// pgfmt: reads a PG text and writes it back in the writer's layout (one block a line, indented).
#include "pgwriter/pg_writer.h"

#include "platform/files.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: pgfmt input.txt [output.txt]\n");
        return 2;
    }
    auto bytes = files::ReadAll(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "pgfmt: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<PGObject> objects;
    try {
        ReadPG(std::string(bytes->begin(), bytes->end()).c_str(), objects);
    } catch (exception_readPG* error) {
        std::unique_ptr<exception_readPG> owned(error);
        std::fprintf(stderr, "pgfmt: %s: row %d: %s\n", argv[1], error->row, error->message.c_str());
        return 1;
    }
    std::string out;
    std::string why;
    if (!pgwriter::WritePG(objects, out, &why)) {
        std::fprintf(stderr, "pgfmt: %s\n", why.c_str());
        return 1;
    }
    if (argc == 3) {
        if (!files::WriteAll(argv[2], out.data(), out.size())) {
            std::fprintf(stderr, "pgfmt: cannot write %s\n", argv[2]);
            return 1;
        }
    } else {
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}
