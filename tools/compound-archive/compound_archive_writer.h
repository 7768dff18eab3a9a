// Builds compound archives: entries of a signed 32-bit name length, the name, a signed 32-bit data
// size and the data, little-endian, back to back.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace compound_archive {

// A well-formed entry.
void AppendEntry(std::vector<uint8_t>& archive, std::string_view name, std::string_view data);
// An entry whose length fields say what the caller wants, whatever the name and data hold (for
// broken archives).
void AppendRawEntry(std::vector<uint8_t>& archive, int32_t nameLength, std::string_view name, int32_t dataSize,
                    std::string_view data);
void AppendInt32(std::vector<uint8_t>& archive, int32_t value);

} // namespace compound_archive
