// Window outlines: region data (a length, a check byte and a region record of rectangles) read from
// files, archive members and stored form properties, and the shaper that applies it to a window.
#pragma once

#include "platform/vcl/classes.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/sysutils.h"
#include "platform/wingdi.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace launcher {

class EInvalidRegionData : public Exception {
public:
    EInvalidRegionData() : Exception("Region data is either invalid or corrupt") {}
};

// The region record of a window outline. Stream layout: a little-endian 32-bit length N, a check
// byte (the XOR of the first N mod 65536 record bytes) and the N record bytes, filling the stream.
class TRegionData : public TObject {
public:
    ~TRegionData() override { Clear(); }

    void Clear() { SetSize(0); }
    void SetSize(int32_t n);
    int32_t Size() const { return int32_t(data_.size()); }
    const uint8_t* Data() const { return data_.empty() ? nullptr : data_.data(); }

    // The platform's file error when the file cannot be opened; otherwise as LoadFromStream.
    void LoadFromFile(const std::string& path);
    // Reads from the stream's position; the record must fill the rest of the stream exactly.
    // Every failure leaves the data empty and raises EInvalidRegionData; OnChange runs only after
    // a load that succeeded.
    void LoadFromStream(TStream& stream);
    // The stored form of the data (the stream layout above), as form streaming keeps it.
    std::vector<uint8_t> Stored() const;
    // Names the one stored property, "Data": read with LoadFromStream, written as Stored(). Forms
    // here are built in code, not loaded from streams, so only tests call it; it keeps the stored form.
    void DefineProperties(TFiler& filer);

    std::function<void(TRegionData&)> OnChange;

private:
    std::vector<uint8_t> data_;
};

// The window a shaper works on: its handle and whether it is shown.
class IShapedForm {
public:
    virtual ~IShapedForm() = default;
    virtual HWND WindowHandle() = 0;
    virtual bool FormVisible() = 0;
};

// Hands a region to a window; the window owns the region afterwards. The default calls the window
// manager's SetWindowRgn.
class IWindowRegionSetter {
public:
    virtual ~IWindowRegionSetter() = default;
    virtual int SetRegion(HWND window, HRGN region, bool redraw) = 0;
};
IWindowRegionSetter& WindowManagerRegions();

// Applies its region data to a form as the window region while active.
class TFormShaper : public TObject {
public:
    explicit TFormShaper(IShapedForm* form = nullptr, IWindowRegionSetter& regions = WindowManagerRegions());

    bool Active() const { return active_; }
    void SetActive(bool value);
    IShapedForm* Form() const { return form_; }
    void SetForm(IShapedForm* form) { form_ = form; }
    // A component the shaper refers to changes: when its form is being removed, the shaper forgets it.
    void Notification(IShapedForm* component, TOperation operation);
    TRegionData& RegionData() { return regionData_; }

    // Builds the region from the data (none while inactive, for empty data or for data that is no
    // region record) and hands it to the form's window; none makes the window rectangular again.
    void Apply();

private:
    bool active_ = false;
    IShapedForm* form_;
    IWindowRegionSetter& regions_;
    TRegionData regionData_;
};

} // namespace launcher
