// Label set file: any bytes read or fail; every answer stays inside the block.
#include "infopages/label_record_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LabelRecordFile f;
    if (!f.ReadBuffer(data, size))
        return 0;
    uint32_t sum = 0;
    // Rows 0 and Count()+1 lie outside the table and are asked too, so the accessors meet both
    // edges; the Find check below holds only for rows 1 to Count().
    for (int row = 0; row <= f.Count() + 1; ++row) {
        const BYTE* members = f.GetMembers(row);
        DWORD count = f.GetMemberCount(row);
        if (!members && count != 0)
            __builtin_trap();
        for (DWORD k = 0; members && k < count; ++k)
            sum += LabelRecordFile::MemberAt(members, k);
        DWORD id = f.IdAt(row);
        int found = f.Find(id);
        if (row >= 1 && row <= f.Count() && (found < 1 || f.IdAt(found) != id))
            __builtin_trap();
    }
    // The sum of every member read gives an id drawn from the data, so Find also meets one that
    // may match no row.
    f.Find(sum);
    return 0;
}
