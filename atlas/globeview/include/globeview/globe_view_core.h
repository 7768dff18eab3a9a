// Everything the globe view knows and does apart from its window, composed of parts: the library
// handles (`scene`, GlobeScene), the camera (`camera`), the label, grid and layer-set switches
// (`layers`, LabelLayers), the user's labels (`userLabels`, UserLabelStore) and the measure tool
// (`measure`, MeasureTool), beside the scale bar and the cross. It keeps the project's file names,
// the scale levels and the last frame's geometry, renders frames into a surface and ties the parts
// together; its operations delegate to the parts.
//
// The window class (C3dView) derives from it and supplies the client size, the copy of the frame
// to the window and the message loops; tests and benchmarks drive it through a surface alone.
#pragma once

#include "globeview/band_copy.h"
#include "globeview/frame_damage.h"
#include "globeview/frame_geometry.h"
#include "globeview/globe_camera.h"
#include "globeview/globe_list.h"
#include "globeview/globe_request.h"
#include "globeview/globe_scene.h"
#include "globeview/globe_view_host.h"
#include "globeview/label_layers.h"
#include "globeview/label_pages.h"
#include "globeview/map_cross.h"
#include "globeview/map_scale.h"
#include "globeview/measure_tool.h"
#include "globeview/scale_table.h"
#include "globeview/user_label_store.h"
#include "globeview/user_label_styles.h"
#include "infopages/label_record_file.h"
#include "vornik/vornik.h"

#include <memory>
#include <string>
#include <vector>

// The style code of a highlighted twin of a gazetteer label's style (code + 0x10000, added to
// `styles`), or -1 when the label has no style or its style is unknown.
int MakeHighlightFontStyle(LabelVolume* volume, FontStyleVolume* styles, int number, int extraFlags, COLORREF colour);

class GlobeViewCore {
public:
    GlobeViewCore();
    virtual ~GlobeViewCore();
    GlobeViewCore(const GlobeViewCore&) = delete;
    GlobeViewCore& operator=(const GlobeViewCore&) = delete;

    // ---- window side, supplied by the window class ----
    // Client size in pixels (0, 0 without a window).
    virtual void GetClientSize(int& width, int& height) const;
    // Draws one frame into `s` (the window surface, or a print or copy surface).
    virtual void Render(Surface* s);
    // Copies the window surface to the window: nonzero when there was a surface.
    virtual int Blit() { return scene.surface ? 1 : 0; }
    // The window's device context, into which the rows of the window surface are copied while
    // the engine draws them (see BandCopy); null where frames reach no window (the default).
    // Each one is handed back with ReleaseBandWindowDC.
    virtual HDC AcquireBandWindowDC() { return nullptr; }
    virtual void ReleaseBandWindowDC(HDC dc) { (void)dc; }

    // ---- lifecycle ----
    void ReleaseResources();
    // The window surface and row extents for a client size; keeps the old ones for a size that is
    // not positive. Renders, without copying to the window; with no globe loaded that frame (the
    // background alone) waits until the surface is first used (RenderIfStale), so the sizes a
    // window passes through while it is made are never drawn.
    void ResizeSurface(int cx, int cy);
    // Renders the window surface when a resize left it undrawn. Everything that shows or reads the
    // window surface without rendering first (the paint, the copy, the animation timer) calls it.
    void RenderIfStale();

    // ---- frames ----
    void Redraw();
    void UpdateAndRedraw();
    void RenderAndBlit();
    void ShowCross(BOOL on, BOOL oneShot);
    void ToggleLabels();
    void ToggleShadow();
    void ToggleGrid();
    // Steps of a frame, in the order Render runs them (public for the benchmarks' stage timing).
    // Clears `s` for a frame: on the window surface (`windowSurface`) only what the frames drew
    // since its last full clear, where that is known (see FrameDamage), else all of it. With
    // `whileDrawn` (and band copying on) a partial clear is left to the render, which clears each
    // band just before drawing it: true when it was, and DrawModel must then be told so.
    bool ClearFrame(Surface* s, bool windowSurface, bool whileDrawn = false);
    // The model, shaded when shading is on, with the geometry `g` of a `w` x `h` client area;
    // its rows' extents recorded as drawn on the window surface; with `copyBandsWhileDrawn` (and
    // band copying on) each band reaches the window as soon as it is drawn; with
    // `clearWhileDrawn` (ClearFrame left its clear) each band is cleared just before it is drawn.
    void DrawModel(Surface* s, const FrameGeometry& g, int w, int h, bool windowSurface,
                   bool copyBandsWhileDrawn = true, bool clearWhileDrawn = false);
    // The scale bar and the cross for a client area of `w` x `h`, recorded as drawn on the window surface.
    void DrawDecorations(Surface* s, int w, int h, bool windowSurface);

    // ---- camera ----
    void SetDistance(double metres) { camera.SetDistance(metres); }
    void SetPosition(double lat, double lon);
    void SetRotation(double radians) { camera.SetRotation(radians); }
    void GetCamera(Vec3* eye, Vec3* look, Vec3* up) const { camera.GetCamera(eye, look, up); }
    bool SetCamera(const Vec3& eye, const Vec3& look, const Vec3& up) { return camera.SetCamera(eye, look, up); }
    double GetLatDegrees() const { return camera.GetLatDegrees(); }
    double GetLonDegrees() const { return camera.GetLonDegrees(); }
    void ClampViewToGlobe();
    int GetSliderPos() const { return camera.GetSliderPos(); }
    void SetSliderPos(int position);
    BOOL ScreenToLatLon(int x, int y, double* lon, double* lat) const;
    // The status bar's position text: latitude, two blanks, longitude; the two blanks alone beside
    // the globe.
    std::string FormatCursorPosition(int x, int y, BOOL decimal) const;
    double GetRotation() const { return camera.rotation; }
    double GetNavigationSpeed() const;

    // ---- scale levels and layer sets ----
    BOOL ReadScaleData(const std::string& fileName);
    BOOL ReadDistData();
    double GetLayerDistance(int layer) const;
    BOOL UpdateScaleLevel();
    BOOL LoadLevelFiles(const std::string& modelFile, const std::string& gazetteerFile);
    void ApplyLayerSets();
    void ToggleLayerSet(int index);
    void ShowLayerSet(int index, BOOL on);
    BOOL IsLayerSetOn(int index) const;
    void PositionByLayer(double lat, double lon, int layer, int labelId);
    // Add-user-label mode and the number of labels in USER1 (-1 without a USER1 volume), for the
    // main frame's User Labels menu.
    void ToggleAddUserLabelMode() { userLabels.addUserLabelMode = !userLabels.addUserLabelMode; }
    int GetUserLabelCount() const { return userLabels.Count(); }
    // The label (or group) to show highlighted; the information pages add the group styles.
    // Sets the highlighted label; a group's marked members get red highlight styles.
    void HighlightLabel(int labelId);
    // Shows the page of a gazetteer label, or of the group's "&XF" members in turn.
    void OpenLabelInfo(int labelId);
    std::string BuildLabelInfoPage(LabelVolume* volume, int number) const;
    std::string BuildUserLabelInfoPage(LabelVolume* volume, int number) const;
    // Writes the page to "HTML\info.html" and shows it in the INFO window.
    void ShowLabelInfo(const std::string& page);
    // The page of a label picked by a click.
    void ShowPickedLabelInfo(const PickedLabel& label);

    // ---- user labels (the first user volume, kept in the save folder; see UserLabelStore) ----
    // Reads the user-label style file (resolved through the host): styles, IDENT_SIZE, ICON_START.
    void ReadUserLabelStyles(const std::string& fileName);
    // Adding, changing and deleting save USER1 at once and redraw; FALSE, with nothing saved or
    // redrawn, when the store refuses the change.
    BOOL AddUserLabel(int icon, int styleIndex, const std::string& name, const std::string& comment, double lon,
                      double lat);
    BOOL ChangeUserLabel(int number, int icon, int styleIndex, const std::string& name, const std::string& comment);
    BOOL DeleteUserLabel(int number);
    bool SaveUserLabels() { return userLabels.Save(); }
    bool UserLabelsUnsaved() const { return userLabels.Unsaved(); }
    const std::string& UserLabelFile() const { return userLabels.File(); }

    // ---- projects and requests ----
    std::string GetProjectFileName(int globe) const;
    BOOL ReadGlobeProject(const std::string& projectFile, BOOL usePos);
    BOOL LoadProjectFiles();
    // Moves the camera for a request for the globe shown, or loads another globe.
    void ApplyGlobeRequest(const GlobeRequest& request);

    // ---- measure tool ----
    void StartMeasureTool();
    void ResetMeasureTool();
    void StopMeasureTool();
    void SetMeasuredDistance(double metres);
    BOOL IsMultiSegmentMeasure();
    double GreatCircleDistance(double lon1, double lat1, double lon2, double lat2) const;
    void RecomputeMeasuredDistance();
    void MeasureClick(POINT point);
    void MeasureRubberBand(POINT point);

    // ---- wait cursor: one shown/not-shown state ----
    void BeginWaitCursor();
    void EndWaitCursor();
    bool WaitCursorShown() const { return waitCursorShown_; }

    // ---- state (metres, radians) ----
    int32_t globeNumber = -1;
    std::string statusText;
    std::vector<GlobeListEntry> globeList;
    int32_t globeCount = 0;
    std::string scalesFile, labelSetFile, user1File, user2File, preferencesFile, labelStyleFile, iconStyleFile,
        lineStyleFile, fillStyleFile, gazetteerIndexFile;
    // The library's handles, the row extents and the shade block.
    GlobeScene scene;
    BOOL rotating = FALSE, zooming = FALSE;
    double spinRate = 0.001;
    BOOL dragging = FALSE;
    POINT pressPoint{0, 0}, mousePoint{0, 0};
    uint32_t pressTime = 0;
    GlobeCamera camera;
    BOOL perspective = TRUE;
    ViewTransform viewBlock{};
    double nearValue = 0;
    COLORREF clearColor = 0;
    // The user volumes, their styles and the add-label mode.
    UserLabelStore userLabels;
    bool fullScreen = false;
    BOOL waitCursor = FALSE;
    std::vector<ScaleLevel> scaleTable;
    int32_t level = -1;
    double minSlowdown = 10, maxSlowdown = 3000, nonlinear = 5;
    CMapScale scaleBar;
    CMapCross centreCross;
    bool crossOn = false, crossOneShot = false;
    // The label and grid switches, layer sets, label groups and the highlighted label.
    LabelLayers layers;
    // The measure tool's points, switches and sums.
    MeasureTool measure;
    std::string currentGazetteerName;
    std::string currentModelPath;

    // Frames drawn since construction (into any surface).
    int framesRendered = 0;
    // What the frames drew on the window surface and what the window has not received yet.
    globeview::FrameDamage frameDamage;
    // Whether rows of the window surface go to the window as the engine draws them; off, the
    // whole frame is copied after it is drawn (tests and benchmarks compare the two).
    bool bandCopyOn = true;

protected:
    // The window surface was made and not drawn yet (see ResizeSurface).
    bool surfaceStale_ = false;
    // The camera's view of the client area, refreshed before operations that keep the globe in view.
    void SyncViewport();
    void DrawArc(Surface* s, const MeasurePoint& from, double toLon, double toLat) const;

private:
    class BandWindowDC;
    void DrawLabels(Surface* s, const FrameGeometry& g);

    void DrawMeasureOverlay(Surface* s);
    bool ReadScaleText(const std::string& fileName, std::string& text) const;
    // ReadScaleData(scalesFile) and ReadDistData() from one reading and parse of the file.
    void ReadScaleFile();
    // The scale levels and the layer distances of a parsed scale file.
    BOOL ApplyScaleData(const std::string& fileName, const ScaleText& parsed);
    BOOL ApplyDistData(const ScaleText& parsed);
    void ResetDefaults();

    bool waitCursorShown_ = false;
    globeview::BandCopy bandCopy_;
};
