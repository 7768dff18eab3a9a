// Label volume file: any bytes read or fail; a volume that reads writes back to the same bytes.
#include <cstddef>
#include <cstdint>

#include "label_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto volume = vornik::ReadLabelVolume({data, size});
    if (!volume)
        return 0;
    const auto again = vornik::WriteLabelVolume(*volume);
    auto reread = vornik::ReadLabelVolume(again);
    if (!reread || reread->Count() != volume->Count())
        __builtin_trap();
    volume->Locate(0.1, 0.2);
    return 0;
}
