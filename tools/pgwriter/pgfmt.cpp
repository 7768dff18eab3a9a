// pgfmt: reads a PG text and writes it back in the writer's layout (one block a line, indented).
#include "pgwriter/pg_writer.h"

#include "cli/cli.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const cli::Tool tool{"pgfmt", "pgfmt INPUT [OUTPUT]   (- for standard input or output; OUTPUT defaults to -)"};
    if (cli::HandleStandardOptions(tool, argc, argv))
        return 0;
    // Every non-option argument is collected: the first is the input and an optional second is the
    // output.
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (cli::IsOption(argv[i]))
            cli::BadUsage(tool, std::string("unknown option ") + argv[i]);
        names.push_back(argv[i]);
    }
    if (names.empty() || names.size() > 2)
        cli::BadUsage(tool, names.empty() ? "" : "too many files");
    const std::string input = names[0];
    const std::string output = names.size() == 2 ? names[1] : "-";
    auto bytes = cli::ReadFile(tool, input);
    if (!bytes)
        return 1;
    std::vector<PGObject> objects;
    try {
        // The bytes are copied into a std::string and handed over as a C string, so the reader
        // sees the text only up to its first NUL byte.
        ReadPG(std::string(bytes->begin(), bytes->end()).c_str(), objects);
    } catch (const exception_readPG& error) {
        return cli::Fail(tool, input, "row " + std::to_string(error.row) + ": " + error.message);
    }
    std::string out;
    std::string why;
    // Output is built only after the whole tree has parsed; when the writer refuses the tree, the
    // tool fails with its reason and the output file is not written.
    if (!pgwriter::WritePG(objects, out, &why))
        return cli::Fail(tool, input, why);
    return cli::WriteFile(tool, output, out) ? 0 : 1;
}
