// Feeds arbitrary bytes to the region file reader. A load that succeeds must keep exactly the
// record and give back the same file; its record then goes through the shaper, which builds the
// region and hands it to a window setter that probes and frees it.
#include "launcher/region_data.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct ProbingRegions : launcher::IWindowRegionSetter {
    int SetRegion(HWND, HRGN region, bool) override
    {
        if (region) {
            RECT box;
            GetRgnBox(region, &box);
            PtInRegion(region, box.left, box.top);
            DeleteObject(region);
        }
        return 1;
    }
};

struct Form : launcher::IShapedForm {
    HWND WindowHandle() override { return nullptr; }
    bool FormVisible() override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ProbingRegions regions;
    static Form form;
    launcher::TFormShaper shaper(&form, regions);
    shaper.SetActive(true);
    TMemoryStream stream;
    if (size)
        stream.Write(data, int64_t(size));
    stream.SetPosition(0);
    try {
        shaper.RegionData().LoadFromStream(stream);
    } catch (const launcher::EInvalidRegionData&) {
        if (shaper.RegionData().Size() != 0)
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> stored = shaper.RegionData().Stored();
    if (stored != std::vector<uint8_t>(data, data + size))
        std::abort();
    return 0;
}
