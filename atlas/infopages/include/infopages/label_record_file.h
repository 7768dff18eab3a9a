// A globe's label set file: records keyed by a label id, each listing the ids of its member labels.
#pragma once

#include "platform/windef.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class LabelRecordFile {
public:
    LabelRecordFile() = default;
    ~LabelRecordFile();
    LabelRecordFile(const LabelRecordFile&) = delete;
    LabelRecordFile& operator=(const LabelRecordFile&) = delete;

    // Reads and indexes the whole file (through the path mapper): 1, or 0 with nothing kept.
    int Read(const char* path);
    // The same over the bytes of a file.
    int ReadBuffer(const void* data, size_t size);

    // 1-based row of the first record with this id in id order, or 0.
    int Find(DWORD id) const;
    // Member count of a record, 0 when the row is out of range or the record has no member list.
    DWORD GetMemberCount(int row) const;
    // The member ids (little-endian 32-bit, not necessarily aligned: read them with MemberAt), or
    // null under the same conditions. Valid as long as this object.
    const BYTE* GetMembers(int row) const;
    static DWORD MemberAt(const BYTE* members, DWORD k)
    {
        DWORD id;
        std::memcpy(&id, members + 4 * static_cast<size_t>(k), 4);
        return id;
    }

    int Count() const { return count_; }
    DWORD IdAt(int row) const; // the id of a row (1-based), 0 when out of range

private:
    void Free();
    // The record at a row, its size, and where its member list is; false when it has none.
    bool MemberList(int row, const BYTE*& list, DWORD& count) const;

    BYTE* block_ = nullptr;        // the pointer area, then the record bytes
    const BYTE** index_ = nullptr; // count record pointers, sorted by id
    size_t recordBytes_ = 0;
    int count_ = 0;
};
