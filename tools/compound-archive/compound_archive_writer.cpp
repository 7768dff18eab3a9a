/*
 * Serializes compound-archive entries into a growing byte vector: AppendEntry takes the length
 * fields from the name and data, while AppendRawEntry writes whatever fields it is given ahead of
 * the bytes. Each field goes through AppendInt32, which copies the signed value's bits and emits
 * them low byte first, so -1 becomes FF FF FF FF on any host.
 */
#include "compound_archive_writer.h"

#include <cstring>

namespace compound_archive {

void AppendInt32(std::vector<uint8_t>& archive, int32_t value)
{
    uint32_t v;
    std::memcpy(&v, &value, 4);
    for (int k = 0; k < 4; ++k)
        archive.push_back(uint8_t(v >> (8 * k)));
}

void AppendRawEntry(std::vector<uint8_t>& archive, int32_t nameLength, std::string_view name, int32_t dataSize,
                    std::string_view data)
{
    AppendInt32(archive, nameLength);
    archive.insert(archive.end(), name.begin(), name.end());
    AppendInt32(archive, dataSize);
    archive.insert(archive.end(), data.begin(), data.end());
}

void AppendEntry(std::vector<uint8_t>& archive, std::string_view name, std::string_view data)
{
    AppendRawEntry(archive, int32_t(name.size()), name, int32_t(data.size()), data);
}

} // namespace compound_archive
