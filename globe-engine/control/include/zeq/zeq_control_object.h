// The globe control object: a globe model in its own window, turned by dragging with the left
// button, with an optional crosshair; navigation_event tells the container where the view rests.
#pragma once

#include "zeq/camera.h"
#include "zeq/zeq_control.h"
#include "zeq/zeqlib.h"

#include "platform/atl/control_window.h"
#include "platform/atl/object_safety.h"
#include "platform/atl/ole_control.h"
#include "platform/com/typeinfo.h"

#include <memory>
#include <vector>

namespace zeqcontrol {

class DrawnRowsCopy;

class ZeqControlObject final
    : public com::Object<IZeqControl, atl::ViewObjectImpl<ZeqControlObject>, atl::InPlaceObjectImpl<ZeqControlObject>,
                         atl::InPlaceActiveObjectImpl<ZeqControlObject>, atl::OleControlImpl<ZeqControlObject>,
                         atl::OleObjectImpl<ZeqControlObject>, atl::QuickActivateImpl<ZeqControlObject>,
                         atl::PersistStorageImpl<ZeqControlObject>, IPersistStreamInit, ISpecifyPropertyPages,
                         atl::DataObjectImpl, IObjectSafety, IProvideClassInfo2, IConnectionPointContainer>,
      public atl::ControlWindow {
public:
    static constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                         OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
    static constexpr DWORD kViewStatus = 0;
    static constexpr bool kAggregatable = true;
    static constexpr const char16_t* kUserType = u"ZeqView Class";

    // The library ZEQLib: IZeqControl (from the dispatch table), _IZEQCtlEvents and the class ZeqControl.
    static const com::TypeLibraryDesc& TypeLibrary();

    explicit ZeqControlObject(com::ModuleCounter* module = nullptr);
    ~ZeqControlObject() override;

    static HRESULT CreateInstance(com::ModuleCounter* module, IUnknown* outer, REFIID riid, void** out);

    // IZeqControl
    HRESULT LoadFromFile(BSTR path) override;
    HRESULT LoadLabels(BSTR, BSTR) override { return S_OK; }
    HRESULT get_distance(double* kilometres) override;
    HRESULT put_distance(double kilometres) override;
    HRESULT redraw() override;
    HRESULT get_latitude(double* degrees) override;
    HRESULT put_latitude(double degrees) override;
    HRESULT get_longitude(double* degrees) override;
    HRESULT put_longitude(double degrees) override;
    HRESULT get_labels(LONG*) override { return S_OK; }
    HRESULT put_labels(LONG) override { return S_OK; }
    HRESULT get_grid(LONG* on) override;
    HRESULT put_grid(LONG on) override;
    HRESULT get_shadow(LONG* on) override;
    HRESULT put_shadow(LONG on) override;
    HRESULT get_object_name(BSTR*) override { return S_FALSE; }
    HRESULT get_user_string(LONG, BSTR*) override { return S_FALSE; }
    HRESULT get_number_of_user_strings(LONG, LONG*) override { return S_FALSE; }
    HRESULT get_number_of_user_floats(LONG, LONG*) override { return S_FALSE; }
    HRESULT get_user_float(LONG, double*) override { return S_FALSE; }
    HRESULT get_is_tracking(LONG* started) override;
    HRESULT get_cross(SHORT* mode) override;
    HRESULT put_cross(SHORT mode) override;
    HRESULT put_cross_color(OLE_COLOR colour) override;
    HRESULT put_cross_size(SHORT size) override;

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* n) override;
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override;

    // IPersistStreamInit (and IPersist, IsDirty for IPersistStorage): the extent alone.
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT InitNew() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    using atl::PersistStorageImpl<ZeqControlObject>::InitNew;
    using atl::PersistStorageImpl<ZeqControlObject>::Load;
    using atl::PersistStorageImpl<ZeqControlObject>::Save;

    // ISpecifyPropertyPages (none), IProvideClassInfo2 (the class's type information), IObjectSafety,
    // IConnectionPointContainer
    HRESULT GetPages(CAUUID* pages) override;
    HRESULT GetClassInfo(ITypeInfo** info) override;
    HRESULT GetGUID(DWORD kind, GUID* guid) override;
    HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) override;
    HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) override;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;

    // Hooks of the embedding parts.
    HRESULT ActivateInPlace(HWND parent, const RECT& position);
    void DeactivateInPlace();
    atl::Extent& ControlExtent() { return extent_; }

    // The view, for the container's tests and the benchmarks.
    Surface* BackSurface() const { return surface_; }
    // A frame in its steps: RenderScene is ClearScene, then DrawScene (the model and, when asked
    // for and switched on, the graticule); PresentScene draws the crosshair and copies the surface
    // to the window.
    void RenderScene(bool withGraticule);
    void ClearScene();
    void DrawScene(bool withGraticule);
    void PresentScene();
    // 1 on a hit, with the longitude and latitude (radians) under pixel (px, py) of the back surface.
    int PickLatLon(int px, int py, double* longitude, double* latitude) const;
    Vec3 ViewDirection() const { return viewDirection_; }
    Vec3 LookVector() const { return look_; }
    double LatitudeRadians() const { return latitude_; }
    // One drag step's turn: longitude change about the polar axis, latitude change within the limit.
    void PanView(double dLon, double dLat);
    // Steps the drag loops have made so far.
    int DragSteps() const { return dragSteps_; }
    // The drag loop that a press starts, pass by pass, for the benchmarks that time its frames.
    // BeginDrag takes the capture for a press at `press` (client coordinates); each DragPass takes
    // the messages that came in and, while the drag goes on, draws the next frame: false once the
    // drag has ended (the release came, the window or its capture went, or WM_QUIT came, which is
    // posted again for the program's own loop). EndDrag then draws the frame at rest.
    void BeginDrag(POINT press);
    bool DragPass();
    void EndDrag();
    // Whether a drag frame is copied into the window range of rows by range of rows as the engine
    // draws them (on, the default) or all after the render (off): the window ends up the same.
    void CopyRowsAsDrawn(bool on) { copyRowsAsDrawn_ = on; }
    // Frames so far of which any rows were copied as drawn.
    int FramesCopiedAsDrawn() const { return framesCopiedAsDrawn_; }

protected:
    void OnDraw(HDC dc, const RECT& bounds) override;
    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void CreateBackSurface(const RECT& rect);
    void DestroyBackSurface();
    // Copies the surface to the window: all of it, or only what differs from the frame the window
    // shows when both are known to be background outside their rows' extents.
    void CopyToWindow(HWND hwnd, HDC windowDC, HDC surfaceDC);
    // Whether window `hwnd`, of client size `client`, shows the last frame presented with the
    // crosshair as it is now: a frame bounded by its rows' extents then needs only their union.
    bool ShowsLastFrame(HWND hwnd, SIZE client) const;
    // The engine's render of a frame, copying its rows into the window as they are drawn when the
    // window shows the last frame (and the copy can be prepared).
    void RenderModel(const ViewTransform& view, double nearValue, bool copyAsDrawn);
    // Copies copyBands_ (client rectangles) from the surface in one transfer clipped to them.
    void CopyBands(HDC windowDC, HDC surfaceDC, SIZE clientSize);
    void TrackDrag();
    void NavigateStep();
    void UpdateUpVector();
    void SetViewFromLatLon();
    void OnLButtonUp();
    void OnCommand(UINT id);
    // navigation_event to every advised sink (none while events are frozen).
    void Fire_navigation_event();

    com::ConnectionPoint events_;
    atl::PerInterfaceSafety safety_;
    atl::Extent extent_{2540, 2540};
    bool dirty_ = false;

    Surface* surface_ = nullptr;
    GlobeModel* model_ = nullptr;
    double negatedLongitude_ = 1.570796326795;
    double latitude_ = 0.0;
    int perspective_ = 1;
    double projectionDistance_ = 0.05;
    double windowExtentFactor_ = 0.035;
    double globeRadius_ = 6340000.0;
    double cameraDistance_ = 15000000.0;
    Vec3 look_{1, 0, 0};
    Vec3 up_{0, 0, 1};
    Vec3 viewDirection_{1, 0, 0};
    double cameraInverse_[12] = {};
    bool haveInverse_ = false;
    // Per surface row, the columns [left, right) the frame being drawn has touched since its clear;
    // frameBounded_ while nothing else (the graticule) is on the surface but the crosshair.
    std::vector<RowExtents> rowExtents_;
    bool frameBounded_ = false;
    // The same for the frame that window shownWindow_, of client size shownClient_, shows with the
    // crosshair shownCross_; no window when what it shows is not known so.
    struct CrossLook {
        SHORT mode = 0;
        SHORT size = 0;
        COLORREF colour = 0;
        bool operator==(const CrossLook&) const = default;
    };
    std::vector<RowExtents> shownExtents_;
    // Scratch of the banded copy: the bands and the region data made of them.
    std::vector<RECT> copyBands_;
    std::vector<BYTE> copyRegionData_;
    // The rows of the frame being drawn that are in the window already.
    std::unique_ptr<DrawnRowsCopy> drawnRows_;
    bool copyRowsAsDrawn_ = true;
    int framesCopiedAsDrawn_ = 0;
    HWND shownWindow_ = nullptr;
    SIZE shownClient_{0, 0};
    CrossLook shownCross_;
    LONG shadow_ = 0;
    double poleMargin_ = 1.7453292519944446e-08;
    LONG grid_ = 1;
    ShadeParams shade_{-1.0, -1.0, -1.0, 0.7, 3.0};
    bool dragging_ = false;
    HWND dragWindow_ = nullptr;
    int dragSteps_ = 0;
    LONG dragStarted_ = 0;
    POINT press_{0, 0};
    POINT mouse_{0, 0};
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    SHORT cross_ = 0;
    SHORT crossSize_ = 5;
    COLORREF crossColour_ = 0;
};

} // namespace zeqcontrol
