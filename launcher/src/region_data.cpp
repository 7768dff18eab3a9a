/*
 * Stores a window region as a checksummed byte block and applies it to a form. The stored record
 * is a 4-byte little-endian length, a one-byte XOR checksum, then the data. LoadFromStream checks
 * all of this and then fires OnChange. TFormShaper uses OnChange to rebuild the form's region
 * through an IWindowRegionSetter whenever the data or its active flag changes.
 */
#include "launcher/region_data.h"

#include "launcher/text_utils.h"

#include "platform/byte_reader.h"
#include "platform/winuser.h"

#include <cstring>

namespace launcher {

// Any change of size discards the contents instead of keeping them. A zero or negative size leaves
// the block empty, with its memory released.
void TRegionData::SetSize(int32_t n)
{
    if (n == Size())
        return;
    data_.clear();
    data_.shrink_to_fit();
    if (n > 0)
        data_.resize(size_t(n));
}

void TRegionData::LoadFromFile(const std::string& path)
{
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TRegionData::LoadFromStream(TStream& stream)
{
    Clear();
    const int64_t total = stream.Size();
    // Even a record with no data bytes is 5 bytes long: length plus checksum.
    if (total < 5)
        throw EInvalidRegionData();
    uint8_t length[4];
    if (stream.Read(length, 4) != 4)
        throw EInvalidRegionData();
    const int32_t n = bytes::DecodeLe<int32_t>(length);
    // The record must fill the stream: this also keeps a hostile length from sizing the block.
    if (n < 0 || total - 5 != n)
        throw EInvalidRegionData();
    uint8_t check = 0;
    if (stream.Read(&check, 1) != 1)
        throw EInvalidRegionData();
    SetSize(n);
    if (n > 0 && stream.Read(data_.data(), n) != n) {
        Clear();
        throw EInvalidRegionData();
    }
    // The checksum covers n truncated to 16 bits, so for n = 70000 only the first 4464 bytes are
    // summed. Stored applies the same truncation.
    if (XorChecksum(data_.data(), uint16_t(uint32_t(n) & 0xFFFF)) != check) {
        Clear();
        throw EInvalidRegionData();
    }
    if (OnChange)
        OnChange(*this);
}

std::vector<uint8_t> TRegionData::Stored() const
{
    // Same layout as LoadFromStream reads: length, checksum, data.
    std::vector<uint8_t> bytes(5 + data_.size());
    const int32_t n = Size();
    std::memcpy(bytes.data(), &n, 4);
    bytes[4] = XorChecksum(data_.data(), uint16_t(uint32_t(n) & 0xFFFF));
    if (!data_.empty())
        std::memcpy(bytes.data() + 5, data_.data(), data_.size());
    return bytes;
}

// The Data binary property is written only when there is data. Reading it goes through the same
// checks as a file.
void TRegionData::DefineProperties(TFiler& filer)
{
    filer.DefineBinaryProperty(
        "Data", [this](TStream& stream) { LoadFromStream(stream); },
        [this](TStream& stream) {
            const std::vector<uint8_t> bytes = Stored();
            stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
        },
        Size() > 0);
}

namespace {
class WindowManagerRegionSetter : public IWindowRegionSetter {
public:
    int SetRegion(HWND window, HRGN region, bool redraw) override { return ::SetWindowRgn(window, region, redraw); }
};
} // namespace

IWindowRegionSetter& WindowManagerRegions()
{
    static WindowManagerRegionSetter setter;
    return setter;
}

// Each load of the region data reapplies the region through OnChange.
TFormShaper::TFormShaper(IShapedForm* form, IWindowRegionSetter& regions) : form_(form), regions_(regions)
{
    regionData_.OnChange = [this](TRegionData&) { Apply(); };
}

void TFormShaper::SetActive(bool value)
{
    if (value == active_)
        return;
    active_ = value;
    Apply();
}

// Forgets the form once it is removed. From then on, Apply does nothing.
void TFormShaper::Notification(IShapedForm* component, TOperation operation)
{
    if (operation == opRemove && component == form_)
        form_ = nullptr;
}

void TFormShaper::Apply()
{
    if (!form_)
        return;
    HRGN region = nullptr;
    if (active_ && regionData_.Size() > 0)
        region =
            ExtCreateRegion(nullptr, DWORD(regionData_.Size()), reinterpret_cast<const RGNDATA*>(regionData_.Data()));
    const HWND window = form_->WindowHandle();
    // A null region removes the shape, which happens when the shaper is inactive or the data is
    // empty. On success the system owns the region; on failure it is deleted here.
    if (regions_.SetRegion(window, region, form_->FormVisible()) == 0 && region)
        DeleteObject(region);
}

} // namespace launcher
