// Shared fixtures of the globe view tests: a tiny atlas on disk (a checker globe with a red marker
// at 0/0 and a green one at 90E, a gazetteer with a label on each marker, fonts, scales, a project
// and the globe list), a recording host, and a view without a window that draws into its surface.
#pragma once

#include "globe_writer.h"
#include "globeview/c3d_view.h"
#include "globeview/globe_preferences.h"
#include "globeview/globe_view_context.h"
#include "globeview/globe_view_core.h"
#include "globeview/globe_view_host.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/test_machine.h"
#include "platform/user_headless.h"
#include "vornik/vornik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace globeview_test {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
constexpr COLORREF kLabelColour = 0xFF00FF; // magenta: nowhere on the checker
constexpr COLORREF kGridColour = 0xFFFF00;  // cyan
constexpr COLORREF kScaleColour = 0x00FFFF; // yellow

inline bool IsRed(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100; }
inline bool IsGreen(COLORREF c) { return GetGValue(c) > 150 && GetRValue(c) < 100 && GetBValue(c) < 100; }
inline bool Near(COLORREF c, COLORREF want)
{
    return std::abs(int(GetRValue(c)) - int(GetRValue(want))) < 12 &&
           std::abs(int(GetGValue(c)) - int(GetGValue(want))) < 12 &&
           std::abs(int(GetBValue(c)) - int(GetBValue(want))) < 12;
}

// Makes the sample atlas's tiny form (make-sample-atlas --tiny) in `folder`; false when it failed.
inline bool MakeTinySampleAtlas(const std::string& folder)
{
    std::string command = std::string("'") + MAKE_SAMPLE_ATLAS + "' --tiny '" + folder + "' >/dev/null";
    return std::system(command.c_str()) == 0;
}

// Gives `view` the globe request `text` (PG parameter text, as a bookmark or a page holds it).
inline void LoadRequest(C3dView* view, const char* text)
{
    std::vector<PGParam> params;
    ASSERT_EQ(ReadPGParamText(params, text), 0) << text;
    view->LoadGlobeRequest(params);
}

// The `w` x `h` pixels at (x, y) of what `dc` shows, as 0x00RRGGBB, top row first.
inline std::vector<uint32_t> Pixels(HDC dc, int x, int y, int w, int h)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, dc, x, y, SRCCOPY);
    std::vector<uint32_t> out(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + size_t(w) * h);
    for (uint32_t& p : out)
        p &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return out;
}

// Where two pictures of width `w` first differ, or "" when they are the same.
inline std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int w)
{
    if (got.size() != want.size())
        return "sizes differ";
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && differing++ == 0)
            first = i;
    if (differing == 0)
        return "";
    std::ostringstream text;
    text << differing << " pixels differ, the first at (" << first % size_t(w) << ", " << first / size_t(w)
         << "): " << std::hex << got[first] << " where " << want[first];
    return text.str();
}

// What the screen shows of `view`'s client area.
inline std::vector<uint32_t> OnScreen(C3dView* view)
{
    int w = 0, h = 0;
    view->GetClientSize(w, h);
    POINT origin{0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    HBITMAP shot = user::headless::ComposeScreen();
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    std::vector<uint32_t> out = Pixels(dc, origin.x, origin.y, w, h);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    return out;
}

// The client area of `view` in the globe surface `s`, which has a one-pixel border.
inline std::vector<uint32_t> OfSurface(C3dView* view, Surface* s)
{
    int w = 0, h = 0;
    view->GetClientSize(w, h);
    HDC dc = zeqlibGetDC(s);
    std::vector<uint32_t> out = Pixels(dc, 1, 1, w, h);
    zeqlibReleaseDC(s);
    return out;
}

// Writes the tiny atlas below a scratch data folder.
class TinyAtlas {
public:
    TinyAtlas()
    {
        data = machine.dataDir();
        globe_writer::GlobeOptions options;
        std::string error;
        auto model = globe_writer::BuildGlobe(globe_writer::Checker(), options, &error);
        EXPECT_TRUE(model) << error;
        auto bytes = globe_writer::Serialize(*model);
        std::filesystem::create_directories(data + "/GLOBES");
        std::filesystem::create_directories(data + "/LABELS");
        globe_writer::WriteFile(data + "/GLOBES/level0.glb", bytes);
        globe_writer::WriteFile(data + "/GLOBES/level1.glb", bytes);

        LabelVolume* gazetteer = zeqlibLabelVolumeCreate(nullptr);
        zeqlibLabelVolumeAddLabel(gazetteer, 0, 0, 0, 0, 0, 5, 1, "Zero", 0, nullptr, 0, nullptr, 0, nullptr);
        zeqlibLabelVolumeAddLabel(gazetteer, 0, kPi / 2, 0, 1, 0, 5, 1, "East", 0, nullptr, 0, nullptr, 0, nullptr);
        zeqlibLabelVolumeSave(gazetteer, (data + "/LABELS/gaz.vol").c_str());
        zeqlibLabelVolumeDestroy(gazetteer);
        machine.write("LABELS/fonts.txt", "1 16 1 #FF00FF 0 DejaVu Sans\n");
        machine.write("scales.txt", "ScaleData() {\n"
                                    "  SDATA(scale=5000, file=\"GLOBES\\level0.glb\", gaz=\"LABELS\\gaz.vol\") {\n"
                                    "    LSET0(a=0); LSET1(a=1);\n"
                                    "  }\n"
                                    "  SDATA(scale=100000, file=\"GLOBES\\level1.glb\", gaz=\"LABELS\\gaz.vol\") {\n"
                                    "    LSET0(a=0); LSET1(a=1);\n"
                                    "  }\n"
                                    "}\n"
                                    "DistData() { SDIST(layer=0, dist_km=3000); }\n");
        machine.write("earth.ini", "[GLOBE]\nRADIUS=6340\nLAT=0\nLON=0\nDIST=20000\nDIST_MIN=1200\nDIST_MAX=40000\n"
                                   "LABELS=1\nFREE_MOTION=0\nSHADOW_RELATIVE_SCREEN=0\nSTATUS=Checker planet\n"
                                   "[FILES]\nSCALES=scales.txt\nLABEL_STYLE=LABELS\\fonts.txt\n"
                                   "PREFERENCES=earth.prf\n"
                                   "[GRID]\nBASE_COLOR=0,255,255\nSPEC_COLOR=0,255,255\nSPEC_COLOR_1=0,255,255\n"
                                   "[LAYERSET]\nON=11\n");
        machine.write("missing-model.ini", "[GLOBE]\nDIST=20000\n[FILES]\nSCALES=bad-scales.txt\n");
        machine.write("bad-scales.txt", "ScaleData() { SDATA(scale=100000, file=\"GLOBES\\nothing.glb\"); }\n");
        machine.write("defp3D.txt", "globes\n1\tearth.ini\n2\tmissing-model.ini\n");
        std::filesystem::create_directories(data + "/save");
        TheGlobeViewContext().plainHostSaveFolder = data + "/save/";
    }
    ~TinyAtlas() { TheGlobeViewContext().Reset(); }

    TestMachine machine;
    std::string data;
};

class RecordingHost;

// One script function of the measure page: records its calls on the host.
class PageFunction : public IDispatch {
public:
    PageFunction(RecordingHost* host, std::string name) : host_(host), name_(std::move(name)) {}
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override;

private:
    virtual ~PageFunction() = default;
    RecordingHost* host_;
    std::string name_;
    ULONG references_ = 1;
};

// Answers the view's questions from the tiny atlas and records what it is told.
class RecordingHost : public GlobeViewHost {
public:
    explicit RecordingHost(std::string dataFolder) : data_(std::move(dataFolder)) { SetGlobeViewHost(this); }
    ~RecordingHost() override { SetGlobeViewHost(nullptr); }

    std::string ResolvePath(const std::string& name) override
    {
        if (!name.empty() && name[0] == '/')
            return name;
        return data_ + "/" + name;
    }
    bool DistanceInMiles() override { return miles; }
    COLORREF ScaleColour() override { return kScaleColour; }
    void ShowLabelInfo(const PickedLabel& label) override { picks.push_back(label); }
    IDispatch* GetMeasurePageFunction(const char* name) override
    {
        if (!measurePage)
            return nullptr;
        auto* function = new PageFunction(this, name);
        return function;
    }
    void RefreshLocators() override { ++locatorRefreshes; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    bool miles = false;
    bool measurePage = true;
    bool multiSegment = false;
    std::vector<PickedLabel> picks;
    std::vector<double> measured;
    std::vector<std::string> messages;
    int locatorRefreshes = 0;

private:
    std::string data_;
};

// Starts the headless screen (1024 x 768) for the test's lifetime.
class HeadlessScreen {
public:
    HeadlessScreen() { user::headless::Start(1024, 768); }
    ~HeadlessScreen() { user::headless::Stop(); }
};

// A globe view without a window: a fixed client size and a surface to read back.
class SurfaceView : public GlobeViewCore {
public:
    SurfaceView(int width, int height) : width_(width), height_(height) {}
    void GetClientSize(int& width, int& height) const override
    {
        width = width_;
        height = height_;
    }
    void Resize(int width, int height)
    {
        width_ = width;
        height_ = height;
        ResizeSurface(width, height);
    }
    // Client pixel (x, y) of the last frame.
    COLORREF Pixel(int x, int y) const
    {
        HDC dc = zeqlibGetDC(scene.surface.get());
        COLORREF c = GetPixel(dc, x + 1, y + 1);
        zeqlibReleaseDC(scene.surface.get());
        return c;
    }
    int Count(COLORREF want, int left, int top, int right, int bottom) const
    {
        HDC dc = zeqlibGetDC(scene.surface.get());
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += Near(GetPixel(dc, x + 1, y + 1), want);
        zeqlibReleaseDC(scene.surface.get());
        return n;
    }
    template <class Predicate> int CountIf(Predicate predicate, int left, int top, int right, int bottom) const
    {
        HDC dc = zeqlibGetDC(scene.surface.get());
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += predicate(GetPixel(dc, x + 1, y + 1)) ? 1 : 0;
        zeqlibReleaseDC(scene.surface.get());
        return n;
    }
    // Red marker pixels in a 21 x 21 box around a client point.
    int RedAround(int x, int y) const { return CountIf(IsRed, x - 10, y - 10, x + 11, y + 11); }
    int CountAll(COLORREF want) const { return Count(want, 0, 0, width_, height_); }
    void LoadGlobe(int globe, const char* extra = "")
    {
        std::vector<PGParam> params;
        std::string text = "GLOBE=" + std::to_string(globe) + extra;
        ASSERT_EQ(ReadPGParamText(params, text.c_str()), 0) << text;
        auto request = ParseGlobeRequest(params);
        ASSERT_TRUE(request);
        ApplyGlobeRequest(*request);
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
};

inline HRESULT PageFunction::Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO*, UINT*)
{
    EXPECT_EQ(id, DISPID_VALUE);
    EXPECT_EQ(lcid, LOCALE_USER_DEFAULT);
    EXPECT_EQ(flags, DISPATCH_METHOD);
    if (name_ == "SetMeasuredDistance") {
        if (params->cArgs != 1 || params->rgvarg[0].vt != VT_R8)
            return DISP_E_TYPEMISMATCH;
        host_->measured.push_back(params->rgvarg[0].dblVal);
        return S_OK;
    }
    if (name_ == "MultiSegmentMeasurements") {
        EXPECT_EQ(params->cArgs, 0u);
        // The page answers with a number: the view converts it to a truth value.
        result->vt = VT_I4;
        result->lVal = host_->multiSegment ? 5 : 0;
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

} // namespace globeview_test
