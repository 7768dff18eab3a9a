// The globe view's state, its lifecycle and its frames.
#include "globeview/globe_view_core.h"

#include "globeview/coordinates.h"
#include "globeview/diagnostics.h"
#include "globeview/globe_preferences.h"
#include "globeview/globe_view_host.h"
#include "globeview/matrix4.h"
#include "platform/files.h"
#include "platform/startup_marks.h"
#include "platform/winuser.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <utility>

namespace {

// Upper bound on the globe list read: 16 << 20 = 16777216 bytes.
constexpr size_t kMaxGlobeListBytes = size_t(16) << 20;

// A surface's device context for one scope.
class SurfaceDC {
public:
    // The DC is taken at construction and released only if one was obtained. Early returns in the
    // drawing methods therefore still release it.
    explicit SurfaceDC(Surface* s) : surface_(s), dc_(zeqlibGetDC(s)) {}
    ~SurfaceDC()
    {
        if (dc_)
            zeqlibReleaseDC(surface_);
    }
    // Copying is disabled so the DC is released exactly once.
    SurfaceDC(const SurfaceDC&) = delete;
    SurfaceDC& operator=(const SurfaceDC&) = delete;
    HDC dc() const { return dc_; }

private:
    Surface* surface_;
    HDC dc_;
};

} // namespace

// The window's device context for the band copy of one render, when `wanted`.
class GlobeViewCore::BandWindowDC {
public:
    // When not wanted, no DC is acquired; dc() is then null and DrawModel skips the band copy.
    BandWindowDC(GlobeViewCore& view, bool wanted) : view_(view), dc_(wanted ? view.AcquireBandWindowDC() : nullptr) {}
    ~BandWindowDC()
    {
        if (dc_)
            view_.ReleaseBandWindowDC(dc_);
    }
    BandWindowDC(const BandWindowDC&) = delete;
    BandWindowDC& operator=(const BandWindowDC&) = delete;
    HDC dc() const { return dc_; }

private:
    GlobeViewCore& view_;
    HDC dc_;
};

// Clones a label's font style under code + 0x10000 with extra flags and a new colour, so code 5
// gives style 65541. Returns -1 when the label has no style code or its parameters cannot be
// fetched. The caller removes the clone after drawing.
int MakeHighlightFontStyle(LabelVolume* volume, FontStyleVolume* styles, int number, int extraFlags, COLORREF colour)
{
    int code = zeqlibLabelGetObjectFontStyleCode(volume, number);
    FontStyleParams params{};
    if (code == 0 || !zeqlibFontStyleVolumeGetFontStyleParameters(styles, code, &params))
        return -1;
    // Terminates the face name even if the volume filled the whole array.
    params.face[sizeof params.face - 1] = 0;
    int twin = int(uint32_t(code) + 0x10000u);
    zeqlibFontStyleVolumeAddFontStyle(styles, params.face, params.size, params.styleFlags | extraFlags, colour,
                                      params.extra, twin);
    return twin;
}

// Reads defp3D.txt through the host. If the read fails, it reports the problem, shows a message
// and returns before scene.Start, so the scene is never started.
GlobeViewCore::GlobeViewCore()
{
    camera.ComputeLightDirection();

    GlobeViewHost& host = GetGlobeViewHost();
    std::string path = host.ResolvePath("defp3D.txt");
    auto bytes = files::ReadAll(path, kMaxGlobeListBytes);
    if (!bytes) {
        globeview::ReportProblem(path, "the globe list cannot be read");
        host.ShowMessage("3D Globe initializing failure (default)");
        return;
    }
    globeList = ParseGlobeList(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    globeCount = int32_t(globeList.size());
    platform::MarkStartupStage("globe-list");
    scene.Start(camera.light);
    layers.highlightLabel = 0;
}

// EndWaitCursor restores the arrow only if this view had shown the wait cursor.
GlobeViewCore::~GlobeViewCore()
{
    ReleaseResources();
    EndWaitCursor();
}

// Releases the scene, label and damage state, then restores the view defaults.
void GlobeViewCore::ReleaseResources()
{
    scene.Release();
    frameDamage.Reset();
    userLabels.Release();
    layers.labelSets.reset();
    ResetDefaults();
}

// Leaves gridOn, crossOn and bandCopyOn untouched.
void GlobeViewCore::ResetDefaults()
{
    layers.labelsOn = TRUE;
    perspective = TRUE;
    camera.radius = 6340000;
    camera.camDistance = 20000000;
    camera.viewDir = {1, 0, 0};
    camera.up = {0, 0, 1};
    camera.camPosition = {1, 0, 0};
    camera.distMin = 1200000;
    camera.distMax = 40000000;
    layers.labelVanishDist = 999999000;
    camera.rotation = 0;
    spinRate = 0.001;
    camera.projDistance = 0.05;
    camera.screenSpan = 0.035;
    scene.shadowOn = FALSE;
    dragging = FALSE;
    waitCursor = FALSE;
    fullScreen = false;
    layers.highlightLabel = 0;
    level = -1;
}

void GlobeViewCore::GetClientSize(int& width, int& height) const
{
    width = 0;
    height = 0;
}

// Records the smaller client side and the screen height. ClampViewToGlobe and SetPosition call
// this first so the camera uses current sizes.
void GlobeViewCore::SyncViewport()
{
    int w = 0;
    int h = 0;
    GetClientSize(w, h);
    camera.clientMin = w < h ? w : h;
    camera.screenHeight = GetSystemMetrics(SM_CYSCREEN);
}

void GlobeViewCore::ClampViewToGlobe()
{
    SyncViewport();
    camera.ClampViewToGlobe();
}

void GlobeViewCore::SetPosition(double lat, double lon)
{
    SyncViewport();
    camera.SetPosition(lat, lon);
}

// Non-positive sizes are ignored. A new surface holds none of the old pixels, so the frame damage
// is reset.
void GlobeViewCore::ResizeSurface(int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    scene.MakeSurface(cx, cy);
    frameDamage.Reset();
    ClampViewToGlobe();
    if (!scene.model) {
        // Nothing to show but the background: drawn when the surface is first used, so a window
        // resized again before it is painted (as while it is made) never draws the sizes between.
        surfaceStale_ = true;
        return;
    }
    // The frame waits for the paint a resize brings, which copies it whole: none of it goes to
    // the window while it is drawn.
    struct HoldBandCopy {
        bool& on;
        bool was;
        ~HoldBandCopy() { on = was; }
    } hold{bandCopyOn, std::exchange(bandCopyOn, false)};
    Render(scene.surface.get());
}

// Draws the background deferred by ResizeSurface, once a surface exists.
void GlobeViewCore::RenderIfStale()
{
    if (surfaceStale_ && scene.surface)
        Render(scene.surface.get());
}

// The flag keeps the SetCursor calls paired, so repeated Begin or End calls do nothing.
void GlobeViewCore::BeginWaitCursor()
{
    if (waitCursorShown_)
        return;
    waitCursorShown_ = true;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

void GlobeViewCore::EndWaitCursor()
{
    if (!waitCursorShown_)
        return;
    waitCursorShown_ = false;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

// Drawing order is clear, model, grid, labels, end of wait cursor, decorations, measuring line.
// Only the window surface updates surfaceStale_ and frameDamage; any other surface is drawn
// without either.
void GlobeViewCore::Render(Surface* s)
{
    if (!s)
        return;
    ++framesRendered;
    const bool windowSurface = s == scene.surface.get();
    if (windowSurface)
        surfaceStale_ = false;
    GlobeModel* model = scene.model.get();
    const bool drawable = model && camera.IsDrawable();
    // Returns true when clearing the old frame is left to the band pass in DrawModel.
    const bool clearWhileDrawn = ClearFrame(s, windowSurface, drawable);
    if (!drawable) {
        // A level whose model failed leaves nothing to wait for.
        if (waitCursor) {
            EndWaitCursor();
            waitCursor = FALSE;
        }
        return;
    }
    if (waitCursor)
        BeginWaitCursor();
    int w = 0;
    int h = 0;
    GetClientSize(w, h);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    FrameGeometry g = BuildFrameGeometry(camera, w, h, screenHeight, perspective != FALSE);
    viewBlock = g.viewBlock;
    nearValue = g.nearValue;
    // While dragging, rotating or zooming, the grid and labels are left out.
    const bool moving = dragging || rotating || zooming;
    const bool gridDrawn = layers.gridOn && !moving;
    // Labels need the gazetteer and font styles loaded, the camera closer than labelVanishDist,
    // and labels switched on.
    const bool labelsDrawn = scene.gazetteer && scene.fontStyles && camera.camDistance < layers.labelVanishDist &&
                             layers.labelsOn && !moving;
    const bool measureDrawn = measure.measuring && !measure.measurePoints.empty();
    // The grid, the labels and the measuring line are drawn over the globe untracked, and the
    // copy after such a frame takes the whole window: its bands are not copied while drawn as well.
    DrawModel(s, g, w, h, windowSurface, !gridDrawn && !labelsDrawn && !measureDrawn, clearWhileDrawn);
    if (gridDrawn) {
        SurfaceDC dc(s);
        if (dc.dc())
            layers.DrawGrid(dc.dc(), g.modelView, g.projection, g.viewport, camera.radius);
        if (windowSurface)
            frameDamage.DrewUntracked();
    }
    if (labelsDrawn) {
        DrawLabels(s, g);
        if (windowSurface)
            frameDamage.DrewUntracked();
    }
    if (waitCursor) {
        EndWaitCursor();
        waitCursor = FALSE;
    }
    DrawDecorations(s, w, h, windowSurface);
    if (measureDrawn) {
        DrawMeasureOverlay(s);
        if (windowSurface)
            frameDamage.DrewUntracked();
    }
}

// When shadows are on, they are recomputed for the current light before rendering. The row extents
// are handed to the engine only when the vector covers h + 2 rows. Without them, damage cannot be
// tracked by row and the whole frame counts as untracked.
void GlobeViewCore::DrawModel(Surface* s, const FrameGeometry& g, int w, int h, bool windowSurface,
                              bool copyBandsWhileDrawn, bool clearWhileDrawn)
{
    GlobeModel* model = scene.model.get();
    std::vector<RowExtents>& rowExtents = scene.rowExtents;
    if (!rowExtents.empty()) {
        // Example: with h = 600, 602 extents are reset. If the vector holds only 500, those 500
        // are reset and extents becomes null below.
        size_t rows = std::min(rowExtents.size(), size_t(h) + 2);
        for (size_t i = 0; i < rows; ++i)
            rowExtents[i] = RowExtents{w + 2, 0};
    }
    if (scene.shadowOn) {
        scene.LightShade(camera.light);
        zeqlibCalcShadows(model, &scene.shade);
    }
    RowExtents* extents = rowExtents.size() >= size_t(h) + 2 ? rowExtents.data() : nullptr;
    // Each band is cleared of the frames before on the engine thread about to draw it (set up
    // before the copy, which copies what the clear changed too).
    std::optional<globeview::BandClear> clear;
    // Set up only when ClearFrame left the clear to this pass.
    if (clearWhileDrawn)
        clear.emplace(s, frameDamage);
    // On the window surface each band of rows goes to the window as soon as it is drawn, on the
    // engine thread that drew it; what it reached is recorded in the frame damage.
    BandWindowDC windowDC(*this, windowSurface && extents && bandCopyOn && copyBandsWhileDrawn);
    // The band copy runs only if a window DC was obtained and Begin accepts it. End then learns
    // whether the render reported drawing anything.
    const bool banded = windowDC.dc() && bandCopy_.Begin(s, windowDC.dc(), w, h, frameDamage);
    const int drawn = zeqlibRenderModel2(model, s, scene.shadowOn ? &scene.shade : nullptr, &g.viewBlock, perspective,
                                         g.nearValue, extents);
    if (banded)
        bandCopy_.End(drawn != 0);
    if (windowSurface) {
        if (extents)
            frameDamage.AddRows(extents, rowExtents.size());
        else
            frameDamage.DrewUntracked();
    }
}

// On the window surface, when the damage allows clearing only what earlier frames drew, it either
// clears that now or leaves it to the band pass. It leaves it when whileDrawn and bandCopyOn hold,
// and returns true only in that case. Otherwise it clears the whole surface and records that.
bool GlobeViewCore::ClearFrame(Surface* s, bool windowSurface, bool whileDrawn)
{
    SurfaceLockInfo info{};
    if (windowSurface && zeqlibLockSurface(s, &info)) {
        const bool partly = frameDamage.CanClearDrawn(s, info.width, info.height, clearColor);
        const bool leftToRender = partly && whileDrawn && bandCopyOn;
        if (partly && !leftToRender)
            frameDamage.ClearDrawn(info);
        zeqlibUnlockSurface(s);
        if (partly)
            return leftToRender;
    }
    zeqlibSetClearColor(s, clearColor);
    zeqlibClearSurface(s);
    if (windowSurface && zeqlibLockSurface(s, &info)) {
        frameDamage.ClearedWhole(s, info, clearColor);
        zeqlibUnlockSurface(s);
    } else if (windowSurface) {
        // Without a lock the whole clear cannot be recorded, so the damage is forgotten.
        frameDamage.Reset();
    }
    return false;
}

// Labels are placed with modelView times a uniform scale of camera.radius. A highlighted group
// passes its member ids. A single highlighted label also gets a temporary style coloured 0x0000FF,
// which is red in COLORREF's byte order.
void GlobeViewCore::DrawLabels(Surface* s, const FrameGeometry& g)
{
    SurfaceDC dc(s);
    if (!dc.dc())
        return;
    double scale[16];
    double mvr[16];
    Mat4Scale(scale, camera.radius);
    Mat4Multiply(mvr, g.modelView, scale);
    SurfaceLockInfo info{};
    // On lock failure the SurfaceDC destructor still releases the DC.
    if (!zeqlibLockSurface(s, &info))
        return;
    LabelCanvas canvas{info.width, info.height, info.pitch, info.topRow, info.bitsPerPixel, dc.dc()};

    LabelVolume* gazetteer = scene.gazetteer.get();
    FontStyleVolume* fontStyles = scene.fontStyles.get();
    std::vector<int> ids;
    int temporaryStyle = 0;
    if (layers.highlightLabel != 0 && layers.labelSets) {
        if (std::optional<std::vector<int>> members = layers.GroupMembers(layers.highlightLabel)) {
            ids = std::move(*members);
        } else {
            ids.push_back(layers.highlightLabel);
            temporaryStyle = MakeHighlightFontStyle(
                gazetteer, fontStyles, zeqlibLabelVolumeFindNumberOfLabel(gazetteer, layers.highlightLabel), 0,
                0x0000FF);
        }
    }
    int rows = 0;
    int w = 0;
    GetClientSize(w, rows);
    const std::vector<RowExtents>& rowExtents = scene.rowExtents;
    // Extents are passed only when the vector covers the client height plus two rows; otherwise
    // null.
    const RowExtents* extents = rowExtents.size() >= size_t(rows) + 2 ? rowExtents.data() : nullptr;
    const std::array<LabelVolume*, 2> userVolumes = userLabels.Volumes();
    zeqlibDrawLabels(&canvas, mvr, g.projection, g.viewport, gazetteer, userVolumes.data(), 2, fontStyles,
                     scene.icons.get(), scene.fillings.get(), scene.lineStyles.get(),
                     ids.empty() ? nullptr : ids.data(), int(ids.size()), 32, extents, camera.radius,
                     scene.animationList.get());
    zeqlibUnlockSurface(s);
    // Only a created clone (a code above 0) is removed; -1 from a failed clone skips this.
    if (temporaryStyle > 0)
        zeqlibFontStyleVolumeRemoveFontStyle(fontStyles, temporaryStyle);
}

// The scale bar sits 4 px from the bottom-right corner, clamped to 0 when the window is smaller
// than the bar. Example for kmPerPixel: 0.035 × 20000000 × 0.001 / 0.05 / 1000 = 14.
void GlobeViewCore::DrawDecorations(Surface* s, int w, int h, bool windowSurface)
{
    SurfaceDC dc(s);
    if (!dc.dc())
        return;
    int x = w - scaleBar.Width() - 4;
    int y = h - scaleBar.Height() - 4;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    GlobeViewHost& host = GetGlobeViewHost();
    bool miles = host.DistanceInMiles();
    COLORREF colour = host.ScaleColour();
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    double kmPerPixel =
        camera.screenSpan * camera.camDistance * 0.001 / camera.projDistance / (screenHeight > 0 ? screenHeight : 1);
    scaleBar.Render(dc.dc(), kmPerPixel, miles ? TRUE : FALSE, TRUE);
    scaleBar.Blit(dc.dc(), x, y, colour);
    // The bar and cross rectangles go into the damage so a later partial clear covers them.
    if (windowSurface)
        frameDamage.AddRect(x, y, x + scaleBar.Width(), y + scaleBar.Height());
    if (crossOn) {
        centreCross.Draw(dc.dc(), w / 2, h / 2);
        if (windowSurface) {
            // The arms' ends and a wide pen's caps reach up to a pen width beyond the arms.
            const int reachX = centreCross.armWidth / 2 + centreCross.penWidth + 1;
            const int reachY = centreCross.armHeight / 2 + centreCross.penWidth + 1;
            frameDamage.AddRect(w / 2 - reachX, h / 2 - reachY, w / 2 + reachX + 1, h / 2 + reachY + 1);
        }
        // A one-shot cross appears in a single frame only.
        if (crossOneShot)
            crossOn = false;
    }
}

void GlobeViewCore::RenderAndBlit()
{
    Render(scene.surface.get());
    Blit();
}

void GlobeViewCore::Redraw()
{
    // Same as RenderAndBlit, but the wait cursor covers the render and blit.
    BeginWaitCursor();
    Render(scene.surface.get());
    Blit();
    EndWaitCursor();
}

void GlobeViewCore::UpdateAndRedraw()
{
    UpdateScaleLevel();
    Redraw();
}

void GlobeViewCore::ShowCross(BOOL on, BOOL oneShot)
{
    crossOn = on != 0;
    crossOneShot = oneShot != 0;
    RenderAndBlit();
}

void GlobeViewCore::ToggleLabels()
{
    // Asks Render to show the wait cursor; Render ends it after the labels.
    waitCursor = TRUE;
    layers.labelsOn = !layers.labelsOn;
    RenderAndBlit();
}

// Write leaves the file alone when it already holds these bytes.
void GlobeViewCore::ToggleShadow()
{
    scene.shadowOn = !scene.shadowOn;
    GlobePreferences& prefs = GlobePreferences::Instance();
    prefs.shadow = scene.shadowOn ? 1 : 0;
    prefs.Write(GetGlobeViewHost().MakeSavePath(preferencesFile));
    RenderAndBlit();
}

void GlobeViewCore::ToggleGrid()
{
    layers.gridOn = !layers.gridOn;
    GlobePreferences& prefs = GlobePreferences::Instance();
    prefs.grid = layers.gridOn ? 1 : 0;
    prefs.Write(GetGlobeViewHost().MakeSavePath(preferencesFile));
    RenderAndBlit();
}

void GlobeViewCore::SetSliderPos(int position)
{
    // Positions outside 0 to 1000 are ignored.
    if (position < 0 || position > 1000)
        return;
    waitCursor = TRUE;
    camera.camDistance = camera.SliderDistance(position);
    UpdateScaleLevel();
    RenderAndBlit();
}

BOOL GlobeViewCore::ScreenToLatLon(int x, int y, double* lon, double* lat) const
{
    if (!scene.model)
        return FALSE;
    int w = 0;
    int h = 0;
    GetClientSize(w, h);
    // Uses the inverse view block saved by the last Render, so the pick matches the last frame
    // drawn.
    return PickUnitGlobe(viewBlock.inverse, w, h, x, y, perspective != FALSE, lon, lat) ? TRUE : FALSE;
}

std::string GlobeViewCore::FormatCursorPosition(int x, int y, BOOL decimal) const
{
    double lon = 0;
    double lat = 0;
    if (!ScreenToLatLon(x, y, &lon, &lat))
        return "  ";
    return FormatLatitude(lat, decimal != FALSE) + "  " + FormatLongitude(lon, decimal != FALSE);
}

double GlobeViewCore::GetNavigationSpeed() const
{
    // t is 0 at distMin and 1 at distMax on a log scale. A non-finite t becomes 0, and it is
    // capped at 0.9999.
    double t = std::log(camera.camDistance / camera.distMin) / std::log(camera.distMax / camera.distMin);
    if (!std::isfinite(t))
        t = 0;
    if (t > 0.9999)
        t = 0.9999;
    double slowdown = minSlowdown + std::pow(1 - t, nonlinear) * (maxSlowdown - minSlowdown);
    // Example with slowdowns 10 and 3000 and nonlinear 5: t = 0 gives slowdown 3000 and speed ≈
    // 0.00205. t = 0.9999 gives slowdown ≈ 10 and speed ≈ 0.614.
    return std::numbers::pi / slowdown * 2000 / 1024;
}
