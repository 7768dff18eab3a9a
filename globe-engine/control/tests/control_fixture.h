// Shared by the globe control's tests: a small globe model written by the model writer, a control
// created as a script host creates it, and the headless screen it is activated on.
#pragma once

#include "zeq/zeq_control_object.h"

#include "globe_writer.h"
#include "platform/atl/container_site.h"
#include "platform/gdi.h"
#include "platform/test_machine.h"
#include "platform/testing/headless_parent.h"
#include "platform/user_headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zeqtest {

using com::ComPtr;
using com::Variant;

// A dark blue globe of radius 1: neither cyan nor red anywhere, so the graticule's pixels stand out.
// `meshDensity` quads along each of its 8 tiles' sides (a divisor of 32): 8 makes 1024 faces, 16
// makes 4096, enough for the engine to share each frame among its threads.
inline std::string WriteGlobe(const TestMachine& machine, const std::string& name = "globe.zeq", int meshDensity = 8)
{
    globe_writer::GlobeOptions options;
    options.tileColumns = 4;
    options.tileRows = 2;
    options.tileStep = 32;
    options.meshDensity = meshDensity;
    std::string error;
    auto model = globe_writer::BuildGlobe(
        [](double, double, int, int) {
            return globe_writer::Rgb{20, 40, 140};
        },
        options, &error);
    EXPECT_TRUE(model) << error;
    std::vector<uint8_t> bytes = globe_writer::Serialize(*model);
    return machine.write(name, std::string(bytes.begin(), bytes.end()));
}

inline ComPtr<IZeqControl> NewControl()
{
    ComPtr<IZeqControl> control;
    EXPECT_EQ(zeqcontrol::ZeqControlObject::CreateInstance(nullptr, nullptr, IZeqControl::kIID, control.ReceiveVoid()),
              S_OK);
    return control;
}

inline zeqcontrol::ZeqControlObject* Object(const ComPtr<IZeqControl>& control)
{
    return static_cast<zeqcontrol::ZeqControlObject*>(control.Get());
}

inline com::Variant Get(IDispatch* d, const char16_t* name, std::vector<com::Variant> args = {})
{
    com::Variant r;
    EXPECT_EQ(com::InvokeByName(d, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args), &r), S_OK);
    return r;
}

inline HRESULT Put(IDispatch* d, const char16_t* name, com::Variant value)
{
    return com::InvokeByName(d, name, DISPATCH_PROPERTYPUT, {std::move(value)});
}

inline double Double(const com::Variant& v)
{
    com::Variant r;
    EXPECT_EQ(VariantChangeType(&r, &v, 0, VT_R8), S_OK);
    return r.dblVal;
}

// RGB565 pixel (x, y) of a locked surface, y = 0 the top row.
inline uint16_t SurfacePixel(Surface* surface, int x, int y)
{
    SurfaceLockInfo info{};
    if (zeqlibLockSurface(surface, &info) != 0 && info.topRow == nullptr)
        return 0;
    uint16_t value = 0;
    if (info.topRow && x >= 0 && y >= 0 && x < info.width && y < info.height)
        std::memcpy(&value, info.topRow + ptrdiff_t(y) * info.pitch + 2 * x, 2);
    zeqlibUnlockSurface(surface);
    return value;
}

// How many pixels of the surface have this value.
inline int CountPixels(Surface* surface, uint16_t value)
{
    SurfaceLockInfo info{};
    zeqlibLockSurface(surface, &info);
    int n = 0;
    for (int y = 0; info.topRow && y < info.height; ++y) {
        for (int x = 0; x < info.width; ++x) {
            uint16_t p;
            std::memcpy(&p, info.topRow + ptrdiff_t(y) * info.pitch + 2 * x, 2);
            n += p == value;
        }
    }
    zeqlibUnlockSurface(surface);
    return n;
}

// Every pixel of the surface, row by row from the top.
inline std::vector<uint16_t> SurfacePixels(Surface* surface)
{
    SurfaceLockInfo info{};
    zeqlibLockSurface(surface, &info);
    std::vector<uint16_t> pixels;
    for (int y = 0; info.topRow && y < info.height; ++y) {
        for (int x = 0; x < info.width; ++x) {
            uint16_t p;
            std::memcpy(&p, info.topRow + ptrdiff_t(y) * info.pitch + 2 * x, 2);
            pixels.push_back(p);
        }
    }
    zeqlibUnlockSurface(surface);
    return pixels;
}

// The sum of the pixels' 5-6-5 channel values: a brightness to compare frames by.
inline double Brightness(Surface* surface)
{
    SurfaceLockInfo info{};
    zeqlibLockSurface(surface, &info);
    double sum = 0;
    for (int y = 0; info.topRow && y < info.height; ++y) {
        for (int x = 0; x < info.width; ++x) {
            uint16_t p;
            std::memcpy(&p, info.topRow + ptrdiff_t(y) * info.pitch + 2 * x, 2);
            sum += (p >> 11) + ((p >> 5) & 63) / 2.0 + (p & 31);
        }
    }
    zeqlibUnlockSurface(surface);
    return sum;
}

inline LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// A headless screen whose height makes the whole globe fit a 101 x 101 control, a parent window,
// and a control activated in it at (10, 10).
class ActiveControl : public ::testing::Test {
protected:
    static constexpr int kSize = 101;
    static constexpr int kLeft = 10;
    static constexpr int kTop = 10;

    void SetUp() override
    {
        // GDI_TEST_SHARE_EVERY_ROW=1 (a run of its own in ctest): every copy to the window shares
        // its rows out over the graphics layer's helper threads, however small.
        if (const char* share = std::getenv("GDI_TEST_SHARE_EVERY_ROW"); share && std::string(share) == "1")
            gdi::SetTransferSharing(1, 1);
        parent_ = testing_support::StartScreenWithParent(160, 120, {"ZeqTestParent", {0, 0, 160, 120}, ParentProc});
        ASSERT_TRUE(parent_);
        control_ = NewControl();
        sink_ = atl::RecordingSink::Make(DIID__IZEQCtlEvents);
        ASSERT_NE(atl::AdviseSink(control_.Get(), DIID__IZEQCtlEvents, sink_.Get()), 0u);
        site_ = atl::ContainerSite::Make();
        RECT r = {kLeft, kTop, kLeft + kSize, kTop + kSize};
        ASSERT_EQ(atl::Embed(control_.Get(), site_.Get(), nullptr, nullptr, parent_, r), S_OK);
        hwnd_ = Object(control_)->Window();
        ASSERT_TRUE(hwnd_);
    }
    void TearDown() override
    {
        control_.Reset();
        if (IsWindow(parent_))
            DestroyWindow(parent_);
        user::headless::Stop();
        gdi::SetTransferSharing(0, 0);
    }
    void LoadGlobe(int meshDensity = 8)
    {
        path_ = WriteGlobe(machine_, "globe.zeq", meshDensity);
        ASSERT_EQ(control_->LoadFromFile(com::Bstr::FromAnsi(path_).Get()), S_OK);
    }
    Surface* Back() { return Object(control_)->BackSurface(); }
    // Screen point of a pixel of the control's window.
    POINT Screen(int x, int y)
    {
        POINT p = {x, y};
        ClientToScreen(hwnd_, &p);
        return p;
    }

    TestMachine machine_;
    std::string path_;
    HWND parent_ = nullptr;
    HWND hwnd_ = nullptr;
    ComPtr<IZeqControl> control_;
    ComPtr<atl::RecordingSink> sink_;
    ComPtr<atl::ContainerSite> site_;
};

} // namespace zeqtest
