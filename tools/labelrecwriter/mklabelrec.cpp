// mklabelrec: builds a label set file from a text list.
//
// One record a line: the label id, then ':' and the member ids when the label has a member list
// ("17: 4 5 6", "18:" for an empty list, "19" for no list). Empty lines and '#' lines are skipped.
#include "labelrecwriter/label_record_writer.h"

#include "platform/files.h"

#include <cstdio>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mklabelrec list.txt out.bin\n");
        return 2;
    }
    auto bytes = files::ReadAll(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "mklabelrec: cannot read %s\n", argv[1]);
        return 1;
    }
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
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
            std::fprintf(stderr, "mklabelrec: %s:%d: expected a label id\n", argv[1], row);
            return 1;
        }
        if (colon != std::string::npos) {
            record.hasMembers = true;
            std::istringstream members(line.substr(colon + 1));
            uint32_t id = 0;
            while (members >> id)
                record.members.push_back(id);
            if (!members.eof()) {
                std::fprintf(stderr, "mklabelrec: %s:%d: bad member id\n", argv[1], row);
                return 1;
            }
        }
        records.push_back(std::move(record));
    }
    std::vector<uint8_t> file = labelrecwriter::Build(records);
    if (!files::WriteAll(argv[2], file.data(), file.size())) {
        std::fprintf(stderr, "mklabelrec: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
