// The globe control's COM side: its members, dispatch table, persistence of the extent, safety
// options and events. The window and the view are in zeq_view.cpp.
#include "zeq/zeq_control_object.h"

#include "drawn_rows_copy.h"

#include "platform/path_mapper.h"

#include <sys/stat.h>

#include <cstring>

namespace zeqcontrol {

namespace {

// Angles are stored in radians and shown in degrees: 90 × kDegreesToRadians ≈ 1.5708, and
// kRadiansToDegrees turns that back into 90.
constexpr double kDegreesToRadians = 0.017453292519944444;
constexpr double kRadiansToDegrees = 57.29577951307855;
// A Windows path holds at most 259 characters.
constexpr size_t kMaxPath = 260;

// Only regular files are opened: a folder holds no model and a FIFO would block the container.
bool IsRegularFile(const std::string& path)
{
    // An empty mapped path counts as no file, so stat is never called with it.
    std::string native = paths::MapPath(path);
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// events_ is the connection point for the _IZEQCtlEvents dispinterface; it is the only one that
// EnumConnectionPoints and FindConnectionPoint offer.
ZeqControlObject::ZeqControlObject(com::ModuleCounter* module) : Object(module), events_(this, DIID__IZEQCtlEvents)
{
    // The engine's shade tables are shared by every client: each new control rebuilds them.
    zeqlibInitShade(&shade_);
}

ZeqControlObject::~ZeqControlObject()
{
    // The window is destroyed first, while the surface and the model it draws from still exist.
    DestroyControlWindow();
    DestroyBackSurface();
    if (model_)
        zeqlibDestroy(model_);
}

HRESULT ZeqControlObject::CreateInstance(com::ModuleCounter* module, IUnknown* outer, REFIID riid, void** out)
{
    // Aggregation through outer and the query for riid are left to Object::Create; the module is
    // passed on to the new object.
    return Object::Create<ZeqControlObject>(outer, riid, out, module);
}

HRESULT ZeqControlObject::LoadFromFile(BSTR path)
{
    // The old model is freed before the new path is checked, so a failed load leaves no model and
    // redraw then draws nothing.
    if (model_) {
        zeqlibDestroy(model_);
        model_ = nullptr;
    }
    // Each unit keeps only its low byte, so a unit above U+00FF would name another file, and a NUL
    // would cut the name short: such a path opens nothing.
    std::u16string_view units = com::BstrView(path);
    // For example, 259 units pass and 260 are rejected, so the narrowed name always fits the limit
    // of kMaxPath - 1 given below.
    if (units.size() >= kMaxPath)
        return E_INVALIDARG;
    for (char16_t unit : units) {
        if (unit == 0 || unit > 0xFF)
            return E_INVALIDARG;
    }
    std::string narrow = com::LowBytesFromBstr(path, kMaxPath - 1);
    // An empty BSTR narrows to an empty string and fails here with E_FAIL, not E_INVALIDARG.
    if (narrow.empty() || !IsRegularFile(narrow))
        return E_FAIL;
    model_ = zeqlibCreate(narrow.c_str());
    return model_ ? S_OK : E_FAIL;
}

// The distance is kept in metres: put 6.5 stores 6500, and get returns 6500 × 0.001 = 6.5.
HRESULT ZeqControlObject::get_distance(double* kilometres)
{
    if (!kilometres)
        return E_POINTER;
    *kilometres = cameraDistance_ * 0.001;
    return S_OK;
}

HRESULT ZeqControlObject::put_distance(double kilometres)
{
    // The value is stored without a check; it only affects the next frame that is drawn.
    cameraDistance_ = kilometres * 1000.0;
    return S_OK;
}

HRESULT ZeqControlObject::redraw()
{
    // A frame is drawn only when both a model and a back surface exist; the method returns S_OK
    // even when nothing is drawn.
    if (model_ && surface_) {
        RenderScene(true);
        PresentScene();
    }
    // A control that is not in place has no window to show the frame in: its container hears that
    // the view changed and draws it.
    if (!Window())
        FireViewChange();
    return S_OK;
}

HRESULT ZeqControlObject::get_latitude(double* degrees)
{
    if (!degrees)
        return E_POINTER;
    *degrees = latitude_ * kRadiansToDegrees;
    return S_OK;
}

HRESULT ZeqControlObject::put_latitude(double degrees)
{
    latitude_ = degrees * kDegreesToRadians;
    // Only the view vectors are recomputed here; the globe moves on screen at the next redraw.
    SetViewFromLatLon();
    return S_OK;
}

HRESULT ZeqControlObject::get_longitude(double* degrees)
{
    if (!degrees)
        return E_POINTER;
    *degrees = negatedLongitude_ * -kRadiansToDegrees;
    return S_OK;
}

HRESULT ZeqControlObject::put_longitude(double degrees)
{
    // The longitude is stored negated: put 30 stores −0.5236, and get multiplies by
    // −kRadiansToDegrees to give 30 back.
    negatedLongitude_ = degrees * -kDegreesToRadians;
    SetViewFromLatLon();
    return S_OK;
}

HRESULT ZeqControlObject::get_grid(LONG* on)
{
    if (!on)
        return E_POINTER;
    *on = grid_;
    return S_OK;
}

HRESULT ZeqControlObject::put_grid(LONG on)
{
    // As with shadow, the new setting shows from the next rendered frame.
    grid_ = on;
    return S_OK;
}

HRESULT ZeqControlObject::get_shadow(LONG* on)
{
    if (!on)
        return E_POINTER;
    *on = shadow_;
    return S_OK;
}

HRESULT ZeqControlObject::put_shadow(LONG on)
{
    shadow_ = on;
    return S_OK;
}

HRESULT ZeqControlObject::get_is_tracking(LONG* started)
{
    if (!started)
        return E_POINTER;
    *started = dragStarted_;
    // Reading the property clears the flag once no drag is running. A drag that has ended
    // therefore reports 1 once and then 0, while a drag in progress keeps reporting 1.
    if (!dragging_)
        dragStarted_ = 0;
    return S_OK;
}

HRESULT ZeqControlObject::get_cross(SHORT* mode)
{
    if (!mode)
        return E_POINTER;
    *mode = cross_;
    return S_OK;
}

HRESULT ZeqControlObject::put_cross(SHORT mode)
{
    cross_ = mode;
    return S_OK;
}

HRESULT ZeqControlObject::put_cross_color(OLE_COLOR colour)
{
    // The colour, which may be a system colour, is turned into a COLORREF with the default
    // palette.
    OleTranslateColor(colour, nullptr, &crossColour_);
    return S_OK;
}

HRESULT ZeqControlObject::put_cross_size(SHORT size)
{
    crossSize_ = size;
    return S_OK;
}

namespace {
const com::DispatchTable<ZeqControlObject>& Table()
{
    // The table is built once, the first time it is used. A property's get and put share one
    // DISPID. GetIDsOfNames and Invoke dispatch through this table, and TypeLibrary describes
    // IZeqControl from its members, so a member added here shows up in both.
    static const com::DispatchTable<ZeqControlObject> table = [] {
        com::DispatchTable<ZeqControlObject> t;
        t.Method(DISPID_ZEQ_LOADFROMFILE, "LoadFromFile", &IZeqControl::LoadFromFile, {com::DispParam("path")})
            .Method(DISPID_ZEQ_LOADLABELS, "LoadLabels", &IZeqControl::LoadLabels,
                    {com::DispParam("first"), com::DispParam("second")})
            .PropGet(DISPID_ZEQ_DISTANCE, "distance", &IZeqControl::get_distance)
            .PropPut(DISPID_ZEQ_DISTANCE, "distance", &IZeqControl::put_distance)
            .Method(DISPID_ZEQ_REDRAW, "redraw", &IZeqControl::redraw)
            .PropGet(DISPID_ZEQ_LATITUDE, "latitude", &IZeqControl::get_latitude)
            .PropPut(DISPID_ZEQ_LATITUDE, "latitude", &IZeqControl::put_latitude)
            .PropGet(DISPID_ZEQ_LONGITUDE, "longitude", &IZeqControl::get_longitude)
            .PropPut(DISPID_ZEQ_LONGITUDE, "longitude", &IZeqControl::put_longitude)
            .PropGet(DISPID_ZEQ_LABELS, "labels", &IZeqControl::get_labels)
            .PropPut(DISPID_ZEQ_LABELS, "labels", &IZeqControl::put_labels)
            .PropGet(DISPID_ZEQ_GRID, "grid", &IZeqControl::get_grid)
            .PropPut(DISPID_ZEQ_GRID, "grid", &IZeqControl::put_grid)
            .PropGet(DISPID_ZEQ_SHADOW, "shadow", &IZeqControl::get_shadow)
            .PropPut(DISPID_ZEQ_SHADOW, "shadow", &IZeqControl::put_shadow)
            .PropGet(DISPID_ZEQ_OBJECT_NAME, "object_name", &IZeqControl::get_object_name)
            .PropGet(DISPID_ZEQ_USER_STRING, "user_string", &IZeqControl::get_user_string, {com::DispParam("index")})
            .PropGet(DISPID_ZEQ_NUMBER_OF_USER_STRINGS, "number_of_user_strings",
                     &IZeqControl::get_number_of_user_strings, {com::DispParam("index")})
            .PropGet(DISPID_ZEQ_NUMBER_OF_USER_FLOATS, "number_of_user_floats", &IZeqControl::get_number_of_user_floats,
                     {com::DispParam("index")})
            .PropGet(DISPID_ZEQ_USER_FLOAT, "user_float", &IZeqControl::get_user_float, {com::DispParam("index")})
            .Help("property get_user_float")
            .PropGet(DISPID_ZEQ_IS_TRACKING, "is_tracking", &IZeqControl::get_is_tracking)
            .PropGet(DISPID_ZEQ_CROSS, "cross", &IZeqControl::get_cross)
            .PropPut(DISPID_ZEQ_CROSS, "cross", &IZeqControl::put_cross)
            .PropPut(DISPID_ZEQ_CROSS_COLOR, "cross_color", &IZeqControl::put_cross_color,
                     {com::DispParam("c", com::kVtOleColor)})
            .PropPut(DISPID_ZEQ_CROSS_SIZE, "cross_size", &IZeqControl::put_cross_size);
        return t;
    }();
    return table;
}

const std::vector<com::DispMember>& Events()
{
    // identification_event carries x and y as VT_I4 and returns VT_I4. navigation_event has no
    // arguments and is fired when the left button goes up.
    static const std::vector<com::DispMember> events = {
        com::EventMember(DISPID_ZEQ_IDENTIFICATION_EVENT, "identification_event",
                         {com::DispParam("x", VT_I4), com::DispParam("y", VT_I4)}, VT_I4),
        com::EventMember(DISPID_ZEQ_NAVIGATION_EVENT, "navigation_event"),
    };
    return events;
}

const std::vector<atl::PropertyEntry>& PropertyMap()
{
    // The property map is empty, so Load and Save carry only extent_.
    static const std::vector<atl::PropertyEntry> none;
    return none;
}
} // namespace

const com::TypeLibraryDesc& ZeqControlObject::TypeLibrary()
{
    // The description names the library and its GUID, version 1.0, the IZeqControl interface, the
    // event dispinterface, and the coclass with IZeqControl as its default interface and the
    // events as its default source.
    static const com::TypeLibraryDesc library = {
        "ZEQLib",
        LIBID_ZEQLib,
        1,
        0,
        0,
        "zeQ 1.0 Type Library",
        {{"IZeqControl", IZeqControl::kIID, false, "IZeqControl Interface", &Table().members},
         {"_IZEQCtlEvents", DIID__IZEQCtlEvents, true, "_IZEQCtlEvents Interface", &Events()}},
        {{"ZeqControl", CLSID_ZeqControl, "ZeqControl Class", IZeqControl::kIID, DIID__IZEQCtlEvents}},
    };
    return library;
}

HRESULT ZeqControlObject::GetTypeInfoCount(UINT* n) { return com::DescribedTypeInfoCount(n); }

HRESULT ZeqControlObject::GetTypeInfo(UINT i, LCID, ITypeInfo** t)
{
    return com::DescribedTypeInfo(TypeLibrary(), IZeqControl::kIID, i, t);
}

HRESULT ZeqControlObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    return com::DispatchMembers<ZeqControlObject>::GetIDsOfNames(Table(), riid, names, count, ids);
}

HRESULT ZeqControlObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e,
                                 UINT* a)
{
    return com::DispatchMembers<ZeqControlObject>::Invoke(Table(), this, id, riid, flags, p, r, e, a);
}

HRESULT ZeqControlObject::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ZeqControl;
    return S_OK;
}

// S_OK means unsaved changes. The flag is cleared only by a successful Load or by a Save asked to
// clear it.
HRESULT ZeqControlObject::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT ZeqControlObject::InitNew() { return S_OK; }

HRESULT ZeqControlObject::Load(IStream* stream)
{
    HRESULT hr = atl::LoadFromStream(this, PropertyMap(), &extent_, stream);
    // A failed load leaves dirty_ as it was.
    if (SUCCEEDED(hr))
        dirty_ = false;
    return hr;
}

HRESULT ZeqControlObject::Save(IStream* stream, BOOL clearDirty)
{
    HRESULT hr = atl::SaveToStream(this, PropertyMap(), extent_, stream);
    if (SUCCEEDED(hr) && clearDirty)
        dirty_ = false;
    return hr;
}

HRESULT ZeqControlObject::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size)
        return E_POINTER;
    size->QuadPart = 8; // the extent's two numbers
    return S_OK;
}

HRESULT ZeqControlObject::GetPages(CAUUID* pages)
{
    if (!pages)
        return E_POINTER;
    // The control offers no property pages, so the list is empty.
    pages->cElems = 0;
    pages->pElems = nullptr;
    return S_OK;
}

HRESULT ZeqControlObject::GetClassInfo(ITypeInfo** info) { return com::TypeInfoOf(TypeLibrary(), CLSID_ZeqControl, info); }

HRESULT ZeqControlObject::GetGUID(DWORD kind, GUID* guid)
{
    if (!guid)
        return E_POINTER;
    // Only the default source dispinterface's IID is answered; any other kind gives E_INVALIDARG.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *guid = DIID__IZEQCtlEvents;
    return S_OK;
}

HRESULT ZeqControlObject::GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled)
{
    // Both safety calls go to safety_, which is given the controlling unknown.
    return safety_.Get(ControllingUnknown(), riid, supported, enabled);
}

HRESULT ZeqControlObject::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled)
{
    return safety_.Set(ControllingUnknown(), riid, mask, enabled);
}

HRESULT ZeqControlObject::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    return com::EnumConnectionPointsIn({&events_}, out);
}

HRESULT ZeqControlObject::FindConnectionPoint(REFIID riid, IConnectionPoint** out)
{
    return com::FindConnectionPointIn({&events_}, riid, out);
}

} // namespace zeqcontrol
