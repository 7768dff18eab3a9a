// mklabelrec: builds a label set file from a text list.
//
// One record a line: the label id, then ':' and the member ids when the label has a member list
// ("17: 4 5 6", "18:" for an empty list, "19" for no list). Empty lines and '#' lines are skipped.
#include "labelrecwriter/label_record_writer.h"

#include "cli/cli.h"

#include <cstdio>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    const cli::Tool tool{"mklabelrec", "mklabelrec LIST.txt OUT.bin   (- for standard input or output)"};
    if (cli::HandleStandardOptions(tool, argc, argv))
        return 0;
    if (argc != 3 || cli::IsOption(argv[1]) || cli::IsOption(argv[2]))
        cli::BadUsage(tool, argc == 1 ? "" : "expected a list and an output file");
    auto bytes = cli::ReadFile(tool, argv[1]);
    if (!bytes)
        return 1;
    // Read as every user text is, though only the comments may hold more than digits.
    auto text = cli::UserText(tool, argv[1], std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!text)
        return 1;
    std::istringstream in(*text);
    std::vector<labelrecwriter::Record> records;
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        ++row;
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        labelrecwriter::Record record;
        size_t colon = line.find(':');
        std::istringstream head(line.substr(0, colon));
        if (!(head >> record.id)) {
            return cli::Fail(tool, argv[1], "row " + std::to_string(row) + ": expected a label id");
        }
        if (colon != std::string::npos) {
            record.hasMembers = true;
            std::istringstream members(line.substr(colon + 1));
            uint32_t id = 0;
            while (members >> id)
                record.members.push_back(id);
            if (!members.eof()) {
                return cli::Fail(tool, argv[1], "row " + std::to_string(row) + ": bad member id");
            }
        }
        records.push_back(std::move(record));
    }
    std::vector<uint8_t> file = labelrecwriter::Build(records);
    return cli::WriteFile(tool, argv[2], file) ? 0 : 1;
}
