/*
 * Loads a file of variable-length records into one heap block and keeps an index of them sorted by
 * record id. Read takes the bytes from a file and ReadBuffer checks the header and every record's
 * size before copying them, so later accessors read record fields without bounds checks of their
 * own. Find turns an id into a 1-based row, and IdAt, GetMemberCount and GetMembers take that row;
 * 0 or null means nothing. Free runs before each load and in the destructor, so a failed load
 * leaves an empty object.
 */
#include "infopages/label_record_file.h"

#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstring>

namespace {

// Fields of records that were checked to lie inside the block when it was read.
DWORD U32(const BYTE* p) { return bytes::DecodeLe<DWORD>(p); }

WORD U16(const BYTE* p) { return bytes::DecodeLe<WORD>(p); }

// Where the member-list offset sits behind the optional 16-bit fields: 2 x bits set in flags & 15.
constexpr BYTE kOptionalFieldBytes[16] = {0, 2, 2, 4, 2, 4, 4, 6, 2, 4, 4, 6, 4, 6, 6, 8};

// The header is a 32-bit total byte count and a 32-bit record count.
constexpr size_t kHeaderSize = 8;
constexpr size_t kMinRecordSize = 8; // size and id
// A record holds its size at 0, its id at 4, flags at 29 and the optional 16-bit fields from 30.
constexpr size_t kFlagsOffset = 29;
constexpr size_t kOptionalOffset = 30;

} // namespace

LabelRecordFile::~LabelRecordFile() { Free(); }

void LabelRecordFile::Free()
{
    if (block_)
        HeapFree(GetProcessHeap(), 0, block_);
    block_ = nullptr;
    index_ = nullptr;
    recordBytes_ = 0;
    count_ = 0;
}

int LabelRecordFile::Read(const char* path)
{
    Free();
    if (!path)
        return 0;
    auto bytes = files::ReadAll(path);
    if (!bytes)
        return 0;
    return ReadBuffer(bytes->data(), bytes->size());
}

int LabelRecordFile::ReadBuffer(const void* data, size_t size)
{
    Free();
    if (!data)
        return 0;
    bytes::Reader file(data, size);
    DWORD total = 0;
    int32_t count = 0;
    if (!file.Read(total) || !file.Read(count))
        return 0;
    // total counts the header and the records; buffer bytes past it are ignored.
    if (total < kHeaderSize || total > size || count < 0)
        return 0;
    size_t recordBytes = total - kHeaderSize;
    // Every record is at least 8 bytes, so 24 total bytes leave room for at most 2 records; this
    // also bounds the pointer array below.
    if (static_cast<size_t>(count) > recordBytes / kMinRecordSize)
        return 0;

    // Every record must lie inside the file and be large enough for its id.
    bytes::Reader recordReader;
    file.Sub(kHeaderSize, recordBytes, recordReader);
    const BYTE* records = recordReader.Data().data();
    for (int k = 0; k < count; ++k) {
        DWORD recordSize = 0;
        if (recordReader.Left() < kMinRecordSize || !recordReader.Read(recordSize))
            return 0;
        // Skip passes over the size minus the 4 bytes Read already consumed. Bytes after the last
        // record are copied but never indexed.
        if (recordSize < kMinRecordSize || !recordReader.Skip(recordSize - 4))
            return 0;
    }
    size_t offset = 0;

    size_t pointerBytes = static_cast<size_t>(count) * sizeof(const BYTE*);
    // One block holds count pointers followed by the copied records.
    BYTE* block = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, pointerBytes + recordBytes + 1));
    if (!block)
        return 0;
    BYTE* copy = block + pointerBytes;
    if (recordBytes > 0)
        std::memcpy(copy, records, recordBytes);
    const BYTE** index = reinterpret_cast<const BYTE**>(block);
    offset = 0;
    for (int k = 0; k < count; ++k) {
        index[k] = copy + offset;
        offset += U32(copy + offset);
    }
    // The stable sort keeps records with the same id in file order.
    std::stable_sort(index, index + count, [](const BYTE* a, const BYTE* b) { return U32(a + 4) < U32(b + 4); });

    block_ = block;
    index_ = index;
    recordBytes_ = recordBytes;
    count_ = count;
    return 1;
}

DWORD LabelRecordFile::IdAt(int row) const
{
    if (row < 1 || row > count_)
        return 0;
    return U32(index_[row - 1] + 4);
}

// Returns the 1-based row of the first record with that id, or 0. For ids 3,5,5,9 and id 5: mid 1
// holds 5, so hi becomes 1, and row 2 is returned.
int LabelRecordFile::Find(DWORD id) const
{
    if (count_ == 0)
        return 0;
    auto idAt = [this](int k) { return U32(index_[k] + 4); };
    if (id < idAt(0) || id > idAt(count_ - 1))
        return 0;
    int lo = 0;
    int hi = count_ - 1;
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        if (idAt(mid) < id)
            lo = mid;
        else
            hi = mid;
    }
    if (idAt(lo) == id)
        return lo + 1;
    if (idAt(hi) == id)
        return hi + 1;
    return 0;
}

bool LabelRecordFile::MemberList(int row, const BYTE*& list, DWORD& count) const
{
    if (row < 1 || row > count_)
        return false;
    const BYTE* record = index_[row - 1];
    size_t size = U32(record);
    if (size <= kFlagsOffset)
        return false;
    // Bit 0x10 marks a member list. The low 4 bits pick optional 16-bit fields before its offset:
    // flags 0x13 skips 4 bytes, putting the offset at 34.
    BYTE flags = record[kFlagsOffset];
    if (!(flags & 0x10))
        return false;
    size_t field = kOptionalOffset + kOptionalFieldBytes[flags & 15];
    if (field + 2 > size)
        return false;
    size_t listOffset = U16(record + field);
    if (listOffset + 4 > size)
        return false;
    DWORD members = U32(record + listOffset);
    // Division avoids overflow: with size 60 and offset 40, at most 4 members fit.
    if (members > (size - listOffset - 4) / 4)
        return false;
    list = record + listOffset;
    count = members;
    return true;
}

DWORD LabelRecordFile::GetMemberCount(int row) const
{
    const BYTE* list = nullptr;
    DWORD count = 0;
    return MemberList(row, list, count) ? count : 0;
}

const BYTE* LabelRecordFile::GetMembers(int row) const
{
    const BYTE* list = nullptr;
    DWORD count = 0;
    // Skips the count word; each entry is 4 bytes.
    return MemberList(row, list, count) ? list + 4 : nullptr;
}
