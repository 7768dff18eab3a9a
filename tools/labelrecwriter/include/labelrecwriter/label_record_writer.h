// Writes label set files: one record per label that has related labels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace labelrecwriter {

struct Record {
    uint32_t id = 0;
    // Up to four optional 16-bit fields (flag bits 0 to 3 in order); their meaning is not settled.
    std::vector<std::optional<uint16_t>> optionalFields;
    bool hasMembers = false;
    std::vector<uint32_t> members;
};

// The file bytes: header (total size, record count), then the records in the given order.
std::vector<uint8_t> Build(const std::vector<Record>& records);

} // namespace labelrecwriter
