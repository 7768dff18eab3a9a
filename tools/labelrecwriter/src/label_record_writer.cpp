/*
 * Serializes label records into one byte buffer: an 8-byte header (total file size, record count),
 * then each record built on its own and appended in input order. A record begins with its own size
 * and id, keeps a flags byte at offset 29 (bits 0 to 3 for the optional 16-bit fields present, bit
 * 4 for a member list), packs the present fields from offset 30, and, when there is a member list,
 * adds a 16-bit offset to a 4-aligned block holding a count and then the ids. Values are copied in
 * host byte order.
 */
#include "labelrecwriter/label_record_writer.h"

#include <cstring>

namespace labelrecwriter {

namespace {

template <typename T> void Put(std::vector<uint8_t>& out, size_t at, T value)
{
    std::memcpy(out.data() + at, &value, sizeof value);
}

std::vector<uint8_t> BuildRecord(const Record& r)
{
    uint8_t flags = 0;
    std::vector<uint16_t> fields;
    for (size_t bit = 0; bit < 4 && bit < r.optionalFields.size(); ++bit) {
        if (r.optionalFields[bit]) {
            flags |= static_cast<uint8_t>(1u << bit);
            fields.push_back(*r.optionalFields[bit]);
        }
    }
    size_t size = 30 + 2 * fields.size();
    size_t listOffset = 0;
    if (r.hasMembers) {
        flags |= 0x10;
        size += 2;
        // With one optional field: 30 + 2 = 32, plus the 2-byte offset gives 34, so the list
        // starts at 36 and bytes 34 and 35 stay zero; five members make the record 36 + 4 + 20 =
        // 60 bytes.
        listOffset = (size + 3) & ~size_t(3); // the member list starts 4-aligned within the record
        size = listOffset + 4 + 4 * r.members.size();
    }
    std::vector<uint8_t> out(size, 0);
    Put(out, 0, static_cast<uint32_t>(size));
    Put(out, 4, r.id);
    out[29] = flags;
    size_t at = 30;
    for (uint16_t f : fields) {
        Put(out, at, f);
        at += 2;
    }
    if (r.hasMembers) {
        Put(out, at, static_cast<uint16_t>(listOffset));
        Put(out, listOffset, static_cast<uint32_t>(r.members.size()));
        for (size_t k = 0; k < r.members.size(); ++k)
            Put(out, listOffset + 4 + 4 * k, r.members[k]);
    }
    return out;
}

} // namespace

std::vector<uint8_t> Build(const std::vector<Record>& records)
{
    std::vector<uint8_t> out(8, 0);
    for (const Record& r : records) {
        std::vector<uint8_t> bytes = BuildRecord(r);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // The size in the header counts the header's own 8 bytes.
    Put(out, 0, static_cast<uint32_t>(out.size()));
    Put(out, 4, static_cast<int32_t>(records.size()));
    return out;
}

} // namespace labelrecwriter
