// Scoped guards for the paired GDI calls: each undoes in its destructor what its constructor did, so
// an early return cannot leak a bitmap, keep a device context or leave an object selected.
#pragma once

#include "platform/wingdi.h"

#include <cstring>
#include <utility>
#include <vector>

namespace gdi {

// Selects an object into a device context and selects the previous one back. A failed selection
// (null previous object) restores nothing.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? ::SelectObject(dc, object) : nullptr) {}
    ~SelectGuard()
    {
        if (previous_)
            ::SelectObject(dc_, previous_);
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

    // The object that was selected before (null when the selection failed).
    HGDIOBJ Previous() const { return previous_; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A window's device context (GetDC), released to its window at the end of the scope.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~WindowDC() { ReleaseNow(); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    // Null when the window had no device context to give.
    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    // Gives the context back to its window now rather than at the end of the scope.
    void ReleaseNow()
    {
        if (dc_)
            ::ReleaseDC(window_, std::exchange(dc_, nullptr));
    }

private:
    HWND window_;
    HDC dc_;
};

// Owns a device context that is deleted with DeleteDC: a memory context made compatible with
// another, or a printer context handed over by the print dialog. Hand-over works as for GdiObject.
class OwnedDC {
public:
    OwnedDC() = default;
    explicit OwnedDC(HDC dc) : dc_(dc) {}
    // A memory context compatible with `dc` (CreateCompatibleDC); empty when none could be made.
    static OwnedDC CompatibleWith(HDC dc) { return OwnedDC(::CreateCompatibleDC(dc)); }
    ~OwnedDC() { Reset(); }
    OwnedDC(OwnedDC&& other) noexcept : dc_(std::exchange(other.dc_, nullptr)) {}
    OwnedDC& operator=(OwnedDC&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.dc_, nullptr));
        return *this;
    }
    OwnedDC(const OwnedDC&) = delete;
    OwnedDC& operator=(const OwnedDC&) = delete;

    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    HDC Release() { return std::exchange(dc_, nullptr); }
    void Reset(HDC dc = nullptr)
    {
        if (dc_ && dc_ != dc)
            ::DeleteDC(dc_);
        dc_ = dc;
    }

private:
    HDC dc_ = nullptr;
};

// Owns one GDI object (pen, brush, font, bitmap, region) and deletes it at the end of the scope
// unless it was handed over with Release. Select it out of every context before the owner ends.
template <class Handle> class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle handle) : handle_(handle) {}
    ~GdiObject() { Reset(); }
    GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Gives the object up without deleting it: the caller owns it now.
    Handle Release() { return std::exchange(handle_, nullptr); }
    // Deletes the object held (if any) and holds `handle` instead.
    void Reset(Handle handle = nullptr)
    {
        if (handle_ && handle_ != handle)
            ::DeleteObject(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

using OwnedBitmap = GdiObject<HBITMAP>;
using OwnedBrush = GdiObject<HBRUSH>;
using OwnedPen = GdiObject<HPEN>;
using OwnedFont = GdiObject<HFONT>;
using OwnedRegion = GdiObject<HRGN>;

// A region made of `rects` (rectangles that do not overlap) within `bounds`, built in `scratch`,
// which a caller making one every frame keeps so that no frame allocates; null when the region
// cannot be made.
inline OwnedRegion RegionOfRects(const std::vector<RECT>& rects, const RECT& bounds, std::vector<BYTE>& scratch)
{
    scratch.assign(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT), 0);
    RGNDATAHEADER header{};
    header.dwSize = sizeof header;
    header.iType = RDH_RECTANGLES;
    header.nCount = DWORD(rects.size());
    header.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    header.rcBound = bounds;
    std::memcpy(scratch.data(), &header, sizeof header);
    if (!rects.empty())
        std::memcpy(scratch.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    return OwnedRegion(
        ::ExtCreateRegion(nullptr, DWORD(scratch.size()), reinterpret_cast<const RGNDATA*>(scratch.data())));
}

// Keeps a device context's clip box and gives it back at the end of the scope: a context that had
// a clip box gets a rectangle region of it again, one that had none is left unclipped.
class ClipSaver {
public:
    explicit ClipSaver(HDC dc) : dc_(dc), hadClip_(::GetClipBox(dc, &box_) != ERROR) {}
    ~ClipSaver()
    {
        OwnedRegion restore(hadClip_ ? ::CreateRectRgnIndirect(&box_) : nullptr);
        ::SelectClipRgn(dc_, restore.Get());
    }
    ClipSaver(const ClipSaver&) = delete;
    ClipSaver& operator=(const ClipSaver&) = delete;

    // The clip box the context had; false when it had none (GetClipBox failed).
    bool HadClip() const { return hadClip_; }
    const RECT& Box() const { return box_; }

private:
    HDC dc_;
    RECT box_{};
    bool hadClip_;
};

} // namespace gdi
