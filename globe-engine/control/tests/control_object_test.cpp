// The globe control as a script host and a container see it: members through the vtable and through
// IDispatch, LoadFromFile, safety options, persistence of the extent, quick and in-place activation.
#include "control_fixture.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

using namespace zeqtest;

namespace {

// A fresh control, read only through IDispatch: distance 15000, latitude 0, longitude -90, grid 1,
// shadow 0, and cross returned as a VT_I2 holding 0.
TEST(ZeqObject, ANewControlReadsItsDefaultsThroughDispatch)
{
    ComPtr<IZeqControl> c = NewControl();
    EXPECT_DOUBLE_EQ(Double(Get(c.Get(), u"distance")), 15000.0);
    EXPECT_DOUBLE_EQ(Double(Get(c.Get(), u"latitude")), 0.0);
    EXPECT_NEAR(Double(Get(c.Get(), u"longitude")), -90.0, 1e-9);
    EXPECT_EQ(Get(c.Get(), u"grid").lVal, 1);
    EXPECT_EQ(Get(c.Get(), u"shadow").lVal, 0);
    Variant cross = Get(c.Get(), u"cross");
    EXPECT_EQ(cross.vt, VT_I2);
    EXPECT_EQ(cross.iVal, 0);
}

// Each case puts through dispatch and reads back; text such as "7.25" and integer variants must be
// coerced to the double property.
TEST(ZeqObject, UnitsRoundTripAndScriptsMayPassTextForNumbers)
{
    ComPtr<IZeqControl> c = NewControl();
    struct Case {
        const char16_t* name;
        Variant put;
        double get;
    };
    const Case cases[] = {
        {u"distance", Variant::R8(2.5), 2.5}, {u"distance", Variant::Text(u"7.25"), 7.25},
        {u"longitude", Variant::R8(10), 10},  {u"latitude", Variant::Text(u"45"), 45},
        {u"latitude", Variant::I4(-30), -30},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(Put(c.Get(), k.name, k.put), S_OK);
        EXPECT_NEAR(Double(Get(c.Get(), k.name)), k.get, 1e-12);
    }
    double metres = 0;
    c->put_distance(2.5);
    c->get_distance(&metres);
    EXPECT_DOUBLE_EQ(metres, 2.5);
    // After the last case the latitude is -30 degrees. The view's z is compared exactly with the
    // sine of -30 times the degree-to-radian factor, so this holds only while the control converts
    // with that same factor.
    EXPECT_EQ(Object(c)->ViewDirection().z, std::sin(-30 * 0.017453292519944444));
}

TEST(ZeqObject, CrossColourTakesSystemColoursAndNegativeNumbers)
{
    // This test has no fixture, so it starts the headless screen itself. The inner braces make
    // sure the control is released and its parent destroyed before Stop.
    user::headless::Start(160, 120);
    {
        ComPtr<IZeqControl> c = NewControl();
        // A script passes OLE_COLOR 0x80000005 (the window colour) as a negative I4.
        ASSERT_EQ(Put(c.Get(), u"cross_color", Variant::I4(int32_t(0x80000005))), S_OK);
        ASSERT_EQ(c->put_cross(1), S_OK);
        RECT r = {0, 0, 21, 21};
        HWND parent =
            CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(atl::Embed(c.Get(), nullptr, nullptr, nullptr, parent, r), S_OK);
        // A window command redraws even without a model: the surface is cleared and the crosshair
        // drawn. Pixel (10, 8) lies on the vertical arm two pixels above the centre of the 21 x 21
        // window.
        SendMessage(Object(c)->Window(), WM_COMMAND, ID_LABELS, 0);
        COLORREF want = GetSysColor(COLOR_WINDOW);
        uint16_t p = SurfacePixel(Object(c)->BackSurface(), 10, 8);
        // The 5-bit red and blue channels are scaled to 0..255 by multiplying by 255 and dividing
        // by 31, and compared within 8. Green is not checked.
        EXPECT_NEAR((p >> 11) * 255 / 31, GetRValue(want), 8);
        EXPECT_NEAR((p & 31) * 255 / 31, GetBValue(want), 8);
        // A cleared pixel reads 0, so a nonzero value shows the crosshair was drawn there.
        EXPECT_NE(p, 0);
        c.Reset();
        DestroyWindow(parent);
    }
    user::headless::Stop();
}

TEST(ZeqObject, StubsLeaveSentinelsThroughTheVtableAndGiveEmptyThroughDispatch)
{
    ComPtr<IZeqControl> c = NewControl();
    LONG l = 77;
    double d = 7.5;
    // A marker pointer the test only compares, never dereferences, to detect whether any getter
    // writes its out parameter.
    BSTR b = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(c->get_labels(&l), S_OK);
    EXPECT_EQ(c->put_labels(5), S_OK);
    EXPECT_EQ(c->LoadLabels(nullptr, nullptr), S_OK);
    EXPECT_EQ(c->get_object_name(&b), S_FALSE);
    EXPECT_EQ(c->get_user_string(0, &b), S_FALSE);
    EXPECT_EQ(c->get_number_of_user_strings(0, &l), S_FALSE);
    EXPECT_EQ(c->get_number_of_user_floats(0, &l), S_FALSE);
    EXPECT_EQ(c->get_user_float(0, &d), S_FALSE);
    // Even get_labels, which returns S_OK, leaves l at 77. The vtable stubs write nothing to their
    // outputs.
    EXPECT_EQ(l, 77);
    EXPECT_EQ(d, 7.5);
    EXPECT_EQ(b, reinterpret_cast<BSTR>(0x1));
    Variant labels = Get(c.Get(), u"labels");
    EXPECT_EQ(labels.lVal, 0);
    Variant name = Get(c.Get(), u"object_name");
    // Either an empty variant or a zero-length BSTR is accepted for the stubbed name.
    EXPECT_TRUE(name.vt == VT_EMPTY || (name.vt == VT_BSTR && SysStringLen(name.bstrVal) == 0));
    Variant f = Get(c.Get(), u"user_float", {Variant::I4(3)});
    EXPECT_EQ(Double(f), 0.0);
}

// Each case runs on a fresh control that first loads a good globe, so every failure is reported on
// top of an already loaded model. Unreadable or unsuitable files give E_FAIL; a path that is too
// long, non-ASCII or holds a NUL gives E_INVALIDARG.
TEST(ZeqObject, LoadFromFileReportsWhatItLoaded)
{
    TestMachine machine;
    std::string good = WriteGlobe(machine);
    // A file whose content is not a valid globe model.
    std::string damaged = machine.write("damaged.zeq", "FqeZ and nothing else");
    std::filesystem::create_directories(machine.dataDir() + "/folder");
    std::string fifo = machine.dataDir() + "/fifo";
    // A named pipe: it exists but is not a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::u16string tooLong(260, u'a');
    std::u16string lStroke = u"/tmp/\u0141.zeq";
    // The explicit length of 8 keeps the embedded NUL, and the BSTR carries its length, so the NUL
    // reaches the control.
    std::u16string withNul(u"/tmp/a\0b", 8);
    struct Case {
        std::u16string path;
        HRESULT result;
    };
    // Widens byte by byte, which is correct only for ASCII paths such as these test paths.
    auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    const Case cases[] = {
        {wide(good), S_OK},      {wide(machine.dataDir() + "/missing.zeq"), E_FAIL},
        {wide(damaged), E_FAIL}, {wide(machine.dataDir() + "/folder"), E_FAIL},
        {wide(fifo), E_FAIL},    {u"", E_FAIL},
        {tooLong, E_INVALIDARG}, {lStroke, E_INVALIDARG},
        {withNul, E_INVALIDARG},
    };
    for (const Case& k : cases) {
        ComPtr<IZeqControl> c = NewControl();
        ASSERT_EQ(c->LoadFromFile(com::Bstr(wide(good)).Get()), S_OK);
        com::Bstr path(k.path);
        EXPECT_EQ(c->LoadFromFile(path.Get()), k.result) << std::string(k.path.begin(), k.path.end());
        // Through dispatch a script sees a failure as an exception.
        EXPECT_EQ(com::InvokeByName(c.Get(), u"LoadFromFile", DISPATCH_METHOD, {Variant::Text(k.path)}),
                  k.result == S_OK ? S_OK : DISP_E_EXCEPTION);
    }
}

// Each table row sets options and then reads them back. IDispatch supports only bit 1, and once
// enabled, clearing it is ignored. The two persistence interfaces support bit 2 and share one
// state: bit 2 set through IPersistStorage reads back through IPersistStreamInit. IOleObject
// supports nothing but accepts an empty mask, and an interface the control lacks gives
// E_NOINTERFACE with both outputs set to 0.
TEST(ZeqObject, SafetyOptionsArePerInterfaceAndStayOnceSet)
{
    ComPtr<IZeqControl> c = NewControl();
    ComPtr<IObjectSafety> safety = c.As<IObjectSafety>();
    ASSERT_TRUE(safety);
    struct Case {
        IID iid;
        DWORD mask, options;
        HRESULT set;
        DWORD supported, enabled; // read back after the set
    };
    const Case cases[] = {
        {IID_IDispatch, 1, 1, S_OK, 1, 1},
        {IID_IDispatch, 1, 0, S_OK, 1, 1}, // sticky
        {IID_IDispatch, 2, 2, E_FAIL, 1, 1},
        {IID_IPersistStreamInit, 2, 0, S_OK, 2, 0},
        {IID_IPersistStorage, 2, 2, S_OK, 2, 2},
        {IID_IPersistStreamInit, 0, 0, S_OK, 2, 2},
        {IID_IOleObject, 1, 1, E_FAIL, 0, 0},
        {IID_IOleObject, 0, 0, S_OK, 0, 0},
        {IID_IPersistPropertyBag, 2, 2, E_NOINTERFACE, 0, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(k.iid, k.mask, k.options), k.set);
        // Both outputs are pre-filled with 99, so a Get that writes nothing would show.
        DWORD supported = 99, enabled = 99;
        HRESULT got = safety->GetInterfaceSafetyOptions(k.iid, &supported, &enabled);
        EXPECT_EQ(got, k.set == E_NOINTERFACE ? E_NOINTERFACE : S_OK);
        EXPECT_EQ(supported, k.supported);
        EXPECT_EQ(enabled, k.enabled);
    }
    // Null output pointers are refused rather than skipped.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, nullptr, nullptr), E_POINTER);
}

TEST(ZeqObject, AnswersTheInterfacesContainersAskFor)
{
    ComPtr<IZeqControl> c = NewControl();
    for (const IID& iid : {IID_IDispatch,
                           IID_IViewObjectEx,
                           IID_IViewObject2,
                           IID_IViewObject,
                           IID_IOleInPlaceObjectWindowless,
                           IID_IOleInPlaceObject,
                           IID_IOleWindow,
                           IID_IOleInPlaceActiveObject,
                           IID_IOleControl,
                           IID_IOleObject,
                           IID_IQuickActivate,
                           IID_IPersistStorage,
                           IID_IPersistStreamInit,
                           IID_ISpecifyPropertyPages,
                           IID_IDataObject,
                           IID_IProvideClassInfo,
                           IID_IObjectSafety,
                           IID_IProvideClassInfo2,
                           IID_IConnectionPointContainer,
                           IPersist::kIID}) {
        ComPtr<IUnknown> p;
        EXPECT_EQ(c->QueryInterface(iid, p.ReceiveVoid()), S_OK);
    }
    ComPtr<IUnknown> none;
    // IPersistPropertyBag is not offered, which matches the safety table's E_NOINTERFACE row.
    EXPECT_EQ(c->QueryInterface(IID_IPersistPropertyBag, none.ReceiveVoid()), E_NOINTERFACE);
    GUID events{};
    EXPECT_EQ(c.As<IProvideClassInfo2>()->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_EQ(events, DIID__IZEQCtlEvents);
    CAUUID pages;
    EXPECT_EQ(c.As<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    EXPECT_EQ(pages.cElems, 0u);
    // One connection point only: no property notifications.
    ComPtr<IConnectionPoint> point;
    // Only the event connection point exists. This is consistent with QuickActivate returning a
    // zero property-notify cookie.
    EXPECT_NE(c.As<IConnectionPointContainer>()->FindConnectionPoint(IID_IPropertyNotifySink, point.Receive()), S_OK);
    DWORD misc = 0;
    EXPECT_EQ(c.As<IOleObject>()->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    // The same misc-status value is expected from QuickActivate below.
    EXPECT_EQ(misc, 131473u);
}

TEST(ZeqObject, AggregatesUnderAnOuterObject)
{
    struct Outer final : com::Object<IPersist> {
        HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    };
    auto* outer = new Outer;
    // The outer object keeps one reference of its own, so it outlives the inner object and is
    // freed only by the final InnerRelease.
    outer->InnerAddRef();
    ComPtr<IUnknown> inner;
    // Under an outer object, COM allows only IID_IUnknown to be requested at creation, so asking
    // for IZeqControl must fail with CLASS_E_NOAGGREGATION.
    EXPECT_EQ(zeqcontrol::ZeqControlObject::CreateInstance(nullptr, outer, IZeqControl::kIID, inner.ReceiveVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(zeqcontrol::ZeqControlObject::CreateInstance(nullptr, outer, IID_IUnknown, inner.ReceiveVoid()), S_OK);
    ComPtr<IZeqControl> c;
    EXPECT_EQ(inner->QueryInterface(IZeqControl::kIID, c.ReceiveVoid()), S_OK);
    // References are dropped in order: the queried interface, then the inner unknown, then the
    // outer's own reference.
    c.Reset();
    inner.Reset();
    outer->InnerRelease();
}

TEST(ZeqObject, TheExtentRoundTripsThroughStreamAndStorage)
{
    ComPtr<IZeqControl> a = NewControl();
    SIZEL size{1234, 567};
    ASSERT_EQ(a.As<IOleObject>()->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    ASSERT_EQ(a.As<IPersistStreamInit>()->Save(stream.Get(), TRUE), S_OK);
    std::vector<uint8_t> bytes = com::StreamContent(stream.Get());
    // Saving the extent writes exactly these 8 bytes to the stream.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xD2, 0x04, 0, 0, 0x37, 0x02, 0, 0}));

    ComPtr<IStorage> storage;
    ASSERT_EQ(com::CreateMemoryStorage(storage.Receive()), S_OK);
    ASSERT_EQ(a.As<IPersistStorage>()->Save(storage.Get(), FALSE), S_OK);
    // Saving to storage also records the control's class. The storage's Contents stream must hold
    // the same bytes as the plain stream save.
    EXPECT_EQ(com::StorageClass(storage.Get()), CLSID_ZeqControl);
    ComPtr<IStream> contents;
    ASSERT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READ, 0, contents.Receive()), S_OK);
    EXPECT_EQ(com::StreamContent(contents.Get()), bytes);

    // Both load routes, from a stream and from storage, must restore the saved extent on a new
    // control, seen through both IOleObject and IViewObject2.
    for (bool fromStorage : {false, true}) {
        ComPtr<IZeqControl> b = NewControl();
        if (fromStorage) {
            EXPECT_EQ(b.As<IPersistStorage>()->Load(storage.Get()), S_OK);
        } else {
            ComPtr<IStream> in;
            ASSERT_EQ(com::CreateStreamOnMemory(bytes.data(), bytes.size(), in.Receive()), S_OK);
            EXPECT_EQ(b.As<IPersistStreamInit>()->Load(in.Get()), S_OK);
        }
        SIZEL got{};
        b.As<IOleObject>()->GetExtent(DVASPECT_CONTENT, &got);
        EXPECT_EQ(got.cx, 1234);
        EXPECT_EQ(got.cy, 567);
        b.As<IViewObject2>()->GetExtent(DVASPECT_CONTENT, -1, nullptr, &got);
        EXPECT_EQ(got.cx, 1234);
    }
    // A short stream fails and changes nothing; an empty storage has no contents.
    ComPtr<IZeqControl> c = NewControl();
    ComPtr<IStream> shortStream;
    // Six of the 8 bytes: the load fails, and the extent keeps the new control's default width of
    // 2540.
    ASSERT_EQ(com::CreateStreamOnMemory(bytes.data(), 6, shortStream.Receive()), S_OK);
    EXPECT_TRUE(FAILED(c.As<IPersistStreamInit>()->Load(shortStream.Get())));
    SIZEL kept{};
    c.As<IOleObject>()->GetExtent(DVASPECT_CONTENT, &kept);
    EXPECT_EQ(kept.cx, 2540);
    ComPtr<IStorage> empty;
    com::CreateMemoryStorage(empty.Receive());
    // A storage with no Contents stream fails with STG_E_FILENOTFOUND.
    EXPECT_EQ(c.As<IPersistStorage>()->Load(empty.Get()), STG_E_FILENOTFOUND);
}

// A site that counts the ambients asked for.
TEST(ZeqObject, QuickActivationAdvisesTheEventSinkOnly)
{
    ComPtr<IZeqControl> c = NewControl();
    auto site = atl::ContainerSite::Make();
    auto sink = atl::RecordingSink::Make(DIID__IZEQCtlEvents);
    auto notify = atl::RecordingSink::Make(IID_IPropertyNotifySink);
    QACONTAINER container;
    container.pClientSite = site.Get();
    container.pUnkEventSink = sink.Get();
    container.pPropertyNotifySink = notify.Get();
    QACONTROL control;
    // QuickActivate sets the client site and advises the event sink (nonzero cookie). It leaves
    // the property-notify sink unadvised (cookie 0), matching the missing connection point.
    ASSERT_EQ(c.As<IQuickActivate>()->QuickActivate(&container, &control), S_OK);
    EXPECT_NE(control.dwEventCookie, 0u);
    EXPECT_EQ(control.dwPropNotifyCookie, 0u);
    EXPECT_EQ(control.dwMiscStatus, 131473u);
    ComPtr<IOleClientSite> got;
    c.As<IOleObject>()->GetClientSite(got.Receive());
    EXPECT_EQ(got.Get(), static_cast<IOleClientSite*>(site.Get()));
    SIZEL size{300, 200};
    EXPECT_EQ(c.As<IQuickActivate>()->SetContentExtent(&size), S_OK);
    SIZEL back{};
    EXPECT_EQ(c.As<IQuickActivate>()->GetContentExtent(&back), S_OK);
    EXPECT_EQ(back.cx, 300);
    // A null container structure gives E_POINTER.
    EXPECT_EQ(c.As<IQuickActivate>()->QuickActivate(nullptr, &control), E_POINTER);
}

class ZeqActivation : public ActiveControl {};

// The fixture's Embed has already activated the control, so its window exists, is visible and is a
// child of parent_.
TEST_F(ZeqActivation, InPlaceActivationCreatesMovesAndDestroysTheWindow)
{
    ComPtr<IOleInPlaceObject> inPlace = control_.As<IOleInPlaceObject>();
    HWND got = nullptr;
    EXPECT_EQ(inPlace->GetWindow(&got), S_OK);
    EXPECT_EQ(got, hwnd_);
    EXPECT_EQ(GetParent(hwnd_), parent_);
    EXPECT_TRUE(IsWindowVisible(hwnd_));
    RECT moved = {20, 5, 70, 45};
    // Moved to (20, 5, 70, 45). The position is measured against the parent's client origin, and
    // the height is 45 - 5 = 40.
    EXPECT_EQ(inPlace->SetObjectRects(&moved, &moved), S_OK);
    RECT w;
    GetWindowRect(hwnd_, &w);
    POINT origin = {0, 0};
    ClientToScreen(parent_, &origin);
    EXPECT_EQ(w.left - origin.x, 20);
    EXPECT_EQ(w.bottom - w.top, 40);
    // The back surface keeps its first size.
    EXPECT_EQ(SurfacePixel(Back(), 100, 100), 0);
    // The surface is locked only to read its width, which stays at kSize (101) although the window
    // is now 50 x 40.
    SurfaceLockInfo info{};
    zeqlibLockSurface(Back(), &info);
    zeqlibUnlockSurface(Back());
    EXPECT_EQ(info.width, kSize);

    // In-place deactivation destroys the window, so GetWindow fails afterward.
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(IsWindow(hwnd_));
    EXPECT_EQ(inPlace->GetWindow(&got), E_FAIL);
    // Activated again with a new window; hide hides it; an unknown verb is refused.
    ComPtr<IOleObject> ole = control_.As<IOleObject>();
    RECT r = {0, 0, 50, 50};
    EXPECT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.Get(), 0, parent_, &r), S_OK);
    ASSERT_EQ(inPlace->GetWindow(&got), S_OK);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_HIDE, nullptr, site_.Get(), 0, parent_, &r), S_OK);
    EXPECT_FALSE(IsWindowVisible(got));
    // An unknown verb returns OLEOBJ_S_INVALIDVERB, a success code, rather than an error.
    EXPECT_EQ(ole->DoVerb(42, nullptr, site_.Get(), 0, parent_, &r), OLEOBJ_S_INVALIDVERB);
    // Close destroys the window created by the second activation.
    EXPECT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_FALSE(IsWindow(got));
}

TEST_F(ZeqActivation, ANonFiniteViewGivesAClearedFrame)
{
    LoadGlobe();
    // Both NaN and infinity are tried. Each pass first restores a finite distance and checks that
    // the centre is drawn, so the all-zero frame afterward comes from the bad value alone: 101 x
    // 101 = 10201 pixels at 0.
    for (double bad : {std::nan(""), HUGE_VAL}) {
        control_->put_distance(15000);
        control_->redraw();
        EXPECT_NE(SurfacePixel(Back(), 50, 50), 0);
        control_->put_distance(bad);
        control_->redraw();
        EXPECT_EQ(CountPixels(Back(), 0), kSize * kSize) << bad;
        // Nor can a pick use such a view.
        double lon = 0, lat = 0;
        EXPECT_EQ(Object(control_)->PickLatLon(50, 50, &lon, &lat), 0);
    }
    // A failed load drops the old model: redraw then leaves the surface as it was.
    control_->put_distance(15000);
    EXPECT_EQ(control_->LoadFromFile(com::Bstr(u"/nonexistent/globe.zeq").Get()), E_FAIL);
    EXPECT_EQ(control_->redraw(), S_OK);
    // The surface is still the cleared frame left by the infinite-distance pass, all 10201 pixels
    // zero.
    EXPECT_EQ(CountPixels(Back(), 0), kSize * kSize);
}

} // namespace
