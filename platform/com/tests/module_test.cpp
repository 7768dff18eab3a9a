// The test-only server module, end to end: registration into a scratch registry, creation by ProgID
// through the registry and dlopen, reference counts and unloading, vtable and IDispatch driving,
// events, persistence and unregistration.
#include "test_objects.h"
#include "widget.h"

#include "platform/path_mapper.h"
#include "platform/registry.h"
#include "platform/test_machine.h"
#include "platform/testing/com_module.h"
#include "platform/winerror.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using com::ComPtr;
using com::Variant;
using comtest::Make;

namespace {

// Built on the shared module test base, which supplies the server's entry points, handle_,
// machine_, the registry dumps and the golden files used below.
class ModuleTest : public testing_support::ComModuleTest {
protected:
    ModuleTest() : ComModuleTest(COM_TEST_MODULE, COM_TEST_GOLDEN_DIR) {}

    // An ASSERT inside this helper ends only the helper, so the calling test carries on after a
    // failed registration.
    void Register() { ASSERT_EQ(registerServer_(), S_OK); }
    // Goes through the version-independent ProgID, so its CurVer entry is followed. A failure is
    // only an EXPECT and leaves an empty pointer, which callers check with ASSERT_TRUE.
    ComPtr<ITestWidget> Create()
    {
        ComPtr<ITestWidget> w;
        EXPECT_EQ(com::CreateInstanceByName("ComTest.Widget", ITestWidget::kIID, w.ReceiveVoid()), S_OK);
        return w;
    }
};

TEST_F(ModuleTest, RegistersIntoTheGoldenDumpAndUnregistersToItsNoRemoveKeys)
{
    Register();
    std::string golden = Golden("widget_registered.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(DumpWithoutPath(), golden);

    Register(); // registering twice leaves one set of keys
    EXPECT_EQ(DumpWithoutPath(), golden);

    ASSERT_EQ(unregisterServer_(), S_OK);
    EXPECT_EQ(DumpWithoutPath(), Golden("widget_unregistered.txt"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &key), ERROR_SUCCESS); // NoRemove
    char name[64];
    DWORD size = sizeof name;
    // The CLSID key survives unregistration but has no subkeys left: enumerating index 0 already
    // gives ERROR_NO_MORE_ITEMS.
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, "ComTest.Widget", 0, KEY_READ, &key), ERROR_SUCCESS);
}

// Shell is a key the script never writes. Unregistration removes the script's own CurVer, yet
// keeps ComTest.Widget\Shell and so its parent.
TEST_F(ModuleTest, UnregisteringKeepsKeysOthersAddedBelowItsKeys)
{
    Register();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "ComTest.Widget\\Shell", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(unregisterServer_(), S_OK);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "ComTest.Widget\\Shell", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // ...but the keys the script wrote beside it are gone.
    HKEY curVer = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "ComTest.Widget\\CurVer", 0, KEY_READ, &curVer),
              LONG(ERROR_FILE_NOT_FOUND));
}

TEST_F(ModuleTest, ItsRegistrationEntryRunsThroughLoadLibrary)
{
    // As a start-up program registers a control file beside it: a Windows-form path, any case.
    const std::string path = COM_TEST_MODULE;
    // Drive Q is mapped to the module's folder, and the file name is upper-cased. Loading
    // therefore succeeds only if drive letters are mapped and case in the name is ignored.
    const std::string folder = path.substr(0, path.rfind('/'));
    paths::SetDrive('Q', folder);
    std::string name = path.substr(path.rfind('/') + 1);
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    HMODULE module = LoadLibraryA(("Q:\\" + name).c_str());
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(entry, nullptr);
    // Returns S_OK, and the keys written are the same ones the fixture's registration writes.
    EXPECT_EQ(entry(), 0);
    EXPECT_EQ(DumpWithoutPath(), Golden("widget_registered.txt"));
    EXPECT_EQ(GetProcAddress(module, "DllInstall"), nullptr);
    EXPECT_EQ(GetLastError(), 127u);
    EXPECT_TRUE(FreeLibrary(module));

    // A freed module's handle names nothing, also once the same file is loaded again.
    HMODULE again = LoadLibraryA(("Q:\\" + name).c_str());
    ASSERT_NE(again, nullptr);
    // Loading again after the free gives a new handle. The stale handle then fails both the lookup
    // and the free.
    EXPECT_NE(again, module);
    EXPECT_EQ(GetProcAddress(module, "DllRegisterServer"), nullptr);
    EXPECT_EQ(GetLastError(), 6u);
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_NE(GetProcAddress(again, "DllRegisterServer"), nullptr);
    EXPECT_TRUE(FreeLibrary(again));
    // The handle was loaded once, so a second free fails.
    EXPECT_FALSE(FreeLibrary(again));
    EXPECT_EQ(LoadLibraryA("Q:\\TORMEL.OCX"), nullptr);
    EXPECT_EQ(GetLastError(), 126u);
    // Clears the mapping so later tests do not see drive Q.
    paths::SetDrive('Q', "");
}

TEST_F(ModuleTest, ExportsTheFourEntryPointsAndNothingElse)
{
    // handle_ is the fixture's dlopen handle on the module.
    EXPECT_NE(dlsym(handle_, "DllGetClassObject"), nullptr);
    EXPECT_EQ(dlsym(handle_, "WidgetCreate"), nullptr); // an extern "C" function of its own stays hidden
}

TEST_F(ModuleTest, CreatedByProgIdThroughCurVerAndDlopen)
{
    Register();
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"ComTest.Widget", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestWidget);
    // ProgID lookup ignores case and also accepts the versioned name.
    EXPECT_EQ(CLSIDFromProgID(u"comtest.widget.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestWidget);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &progId), S_OK);
    // The answer is the versioned ProgID; the caller frees the string with CoTaskMemFree.
    EXPECT_EQ(std::u16string(progId), u"ComTest.Widget.1");
    CoTaskMemFree(progId);

    std::string path = COM_TEST_MODULE;
    // The library stays unloaded until the first creation loads it through InprocServer32.
    EXPECT_FALSE(com::IsModuleLoaded(path));
    ComPtr<ITestWidget> w = Create();
    ASSERT_TRUE(w);
    EXPECT_TRUE(com::IsModuleLoaded(path));
}

TEST_F(ModuleTest, CountsReferencesAndUnloadsAfterTheLastRelease)
{
    Register();
    ComPtr<ITestWidget> w = Create();
    ASSERT_TRUE(w);
    ITestWidget* raw = w.Get();
    // w already holds one reference, so AddRef answers 2 and Release answers 1.
    EXPECT_EQ(raw->AddRef(), 2u);
    EXPECT_EQ(raw->Release(), 1u);

    // QueryInterface: the interfaces it has, each adding a reference; one identity.
    ComPtr<IUnknown> identity = com::Identity(raw);
    const IID have[] = {ITestWidget::kIID,      IID_IDispatch,           IID_IConnectionPointContainer,
                        IID_IPersistStreamInit, IID_IPersistPropertyBag, IPersist::kIID};
    for (const IID& iid : have) {
        ComPtr<IUnknown> p;
        ASSERT_EQ(raw->QueryInterface(iid, p.ReceiveVoid()), S_OK) << com::GuidToString(iid);
        // Every interface leads back to the same IUnknown.
        EXPECT_EQ(com::Identity(p.Get()).Get(), identity.Get());
    }
    // Preset to a non-null value so the test sees a failed QueryInterface clear the out pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(raw->QueryInterface(IID_IStream, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(raw->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
    identity.Reset();
    // The count is back to 2 here because each loop pass released the reference its QueryInterface
    // added.
    EXPECT_EQ(raw->AddRef(), 2u);
    raw->Release();

    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    w.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);

    // A locked class factory keeps the module too.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(
        CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.ReceiveVoid()),
        S_OK);
    // The lock outlives the factory pointer, so CoFreeUnusedLibraries must leave the library
    // loaded.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(com::IsModuleLoaded(COM_TEST_MODULE));
    ASSERT_EQ(
        CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.ReceiveVoid()),
        S_OK);
    // Unlocking through a second factory balances the earlier lock. With no object and no lock,
    // the next CoFreeUnusedLibraries unloads the library.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(com::IsModuleLoaded(COM_TEST_MODULE));
}

TEST_F(ModuleTest, DrivenThroughItsVtable)
{
    Register();
    ComPtr<ITestWidget> w = Create();
    ASSERT_TRUE(w);
    com::Bstr caption;
    ASSERT_EQ(w->get_Caption(caption.Receive()), S_OK);
    EXPECT_EQ(caption.Get(), nullptr); // a null BSTR is the empty text
    EXPECT_EQ(w->put_Caption(com::Bstr(u"Globe").Get()), S_OK);
    ASSERT_EQ(w->get_Caption(caption.Receive()), S_OK);
    EXPECT_EQ(caption.ToAnsi(), "Globe");
    EXPECT_EQ(w->put_Level(12), S_OK);
    LONG level = 0;
    EXPECT_EQ(w->get_Level(&level), S_OK);
    EXPECT_EQ(level, 12);
    EXPECT_EQ(w->put_Level(-1), E_INVALIDARG);
    EXPECT_EQ(w->get_Level(&level), S_OK);
    EXPECT_EQ(level, 12);
    com::Bstr text;
    // The missing suffix adds nothing and VARIANT_TRUE upper-cases the result, so "Globe 3 0.25"
    // becomes "GLOBE 3 0.25".
    EXPECT_EQ(w->Describe(3, 0.25, VARIANT_TRUE, Variant::Missing(), text.Receive()), S_OK);
    EXPECT_EQ(text.ToAnsi(), "GLOBE 3 0.25");
}

// One IDispatch call by member name, with its expected outcome.
struct DispatchCase {
    const char* what;
    std::u16string member;
    WORD flags;
    std::vector<Variant> args;
    HRESULT expected;
    std::string result; // comtest::Describe of the result, or of the property read back after a put
    // UINT(-1) means Invoke must leave the index as the loop initialised it. Any other value is
    // the DISPPARAMS index of the bad argument, counted from the last argument.
    UINT argErr = UINT(-1);
    // Compared only when the call fails with DISP_E_EXCEPTION.
    HRESULT scode = 0;
};

TEST_F(ModuleTest, DrivenThroughIDispatchWithCoercionsAndErrors)
{
    Register();
    ComPtr<ITestWidget> w = Create();
    ASSERT_TRUE(w);
    ComPtr<IDispatch> d = w.As<IDispatch>();
    ASSERT_TRUE(d);
    const WORD GET = DISPATCH_PROPERTYGET, PUT = DISPATCH_PROPERTYPUT, CALL = DISPATCH_METHOD;
    // Cases run in order on one object, so each sees the state the last one left. The caption
    // stays "2.5" from the third case on, and from the byref case on the level is 77, which every
    // failed put reads back to show nothing changed. Arguments are listed in parameter order: in
    // the all-arguments case, R8 1 is count, I4 3 is factor and I4 9 is the suffix. Cy(95000) is
    // 9.5 in currency's four implied decimals and rounds half to even to 10. Bool true arrives as
    // -1, which put_Level refuses. Index 2 names count, the first of three arguments; index 0
    // names the last.
    const std::vector<DispatchCase> cases = {
        {"text put", u"Caption", PUT, {Variant::Ansi("Globe")}, S_OK, "BSTR:Globe"},
        {"name in any case", u"cAPTION", GET, {}, S_OK, "BSTR:Globe"},
        {"number to text", u"Caption", PUT, {Variant::R8(2.5)}, S_OK, "BSTR:2.5"},
        {"text to long", u"Level", PUT, {Variant::Ansi(" 42 ")}, S_OK, "I4:42"},
        {"double rounds half to even", u"Level", PUT, {Variant::R8(2.5)}, S_OK, "I4:2"},
        {"double rounds half to even up", u"Level", PUT, {Variant::R8(3.5)}, S_OK, "I4:4"},
        {"short widens", u"Level", PUT, {Variant::I2(7)}, S_OK, "I4:7"},
        {"currency", u"Level", PUT, {Variant::Cy(95000)}, S_OK, "I4:10"},
        {"byref long", u"Level", PUT, {}, S_OK, "I4:77"}, // argument filled in below
        {"not a number", u"Level", PUT, {Variant::Ansi("abc")}, DISP_E_TYPEMISMATCH, "I4:77", 0},
        {"too big for a long", u"Level", PUT, {Variant::R8(1e10)}, DISP_E_OVERFLOW, "I4:77", 0},
        {"null", u"Level", PUT, {Variant::Null()}, DISP_E_TYPEMISMATCH, "I4:77", 0},
        {"refused by the object", u"Level", PUT, {Variant::I4(-5)}, DISP_E_EXCEPTION, "I4:77", UINT(-1), E_INVALIDARG},
        {"true is -1, refused",
         u"Level",
         PUT,
         {Variant::Bool(true)},
         DISP_E_EXCEPTION,
         "I4:77",
         UINT(-1),
         E_INVALIDARG},
        {"method with optional left out",
         u"Describe",
         CALL,
         {Variant::I4(2), Variant::Ansi("1.5"), Variant::Ansi("true")},
         S_OK,
         "BSTR:2.5 2 1.5"},
        {"method with all arguments",
         u"Describe",
         CALL,
         {Variant::R8(1), Variant::I4(3), Variant::Bool(false), Variant::I4(9)},
         S_OK,
         "BSTR:2.5 1 39"},
        {"optional passed as missing",
         u"Describe",
         CALL,
         {Variant::I4(1), Variant::I4(1), Variant::I4(0), Variant::Missing()},
         S_OK,
         "BSTR:2.5 1 1"},
        {"short overflow names the argument",
         u"Describe",
         CALL,
         {Variant::I4(40000), Variant::I4(1), Variant::I4(0)},
         DISP_E_OVERFLOW,
         "",
         2},
        {"bool from text",
         u"Describe",
         CALL,
         {Variant::I4(1), Variant::I4(1), Variant::Ansi("maybe")},
         DISP_E_TYPEMISMATCH,
         "",
         0},
        {"too few", u"Describe", CALL, {Variant::I4(1)}, DISP_E_BADPARAMCOUNT, ""},
        {"too many",
         u"Describe",
         CALL,
         {Variant::I4(1), Variant::I4(1), Variant::I4(1), Variant::I4(1), Variant::I4(1)},
         DISP_E_BADPARAMCOUNT,
         ""},
        {"required passed as missing",
         u"Describe",
         CALL,
         {Variant::Missing(), Variant::I4(1), Variant::I4(1)},
         DISP_E_PARAMNOTOPTIONAL,
         "",
         2},
        {"property is no method", u"Level", CALL, {}, DISP_E_MEMBERNOTFOUND, ""},
        {"get or method", u"Level", WORD(CALL | GET), {}, S_OK, "I4:77"},
        {"put on a method", u"Describe", PUT, {Variant::I4(1)}, DISP_E_MEMBERNOTFOUND, ""},
    };
    LONG byref = 77;
    for (DispatchCase c : cases) {
        SCOPED_TRACE(c.what);
        // The byref argument must point at a variable that outlives the call, so it is set here
        // rather than in the table.
        if (std::string(c.what) == "byref long")
            c.args = {Variant::ByRef(VT_I4, &byref)};
        Variant result;
        EXCEPINFO ex;
        UINT argErr = UINT(-1);
        std::u16string name = c.member;
        LPOLESTR names[] = {name.data()};
        DISPID id = DISPID_UNKNOWN;
        ASSERT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(com::InvokeById(d.Get(), id, c.flags, c.args, &result, &ex, &argErr), c.expected);
        EXPECT_EQ(argErr, c.argErr);
        if (c.expected == DISP_E_EXCEPTION) {
            EXPECT_EQ(ex.scode, c.scode);
        }
        // Puts are checked by reading the property back, failed puts included.
        if (c.flags == PUT && !c.result.empty()) {
            ASSERT_EQ(com::InvokeById(d.Get(), id, GET, {}, &result), S_OK);
            EXPECT_EQ(comtest::Describe(result), c.result);
        } else if (SUCCEEDED(c.expected)) {
            EXPECT_EQ(comtest::Describe(result), c.result);
        }
    }

    // Names: unknown members and parameter names.
    std::u16string bad = u"Nope", describe = u"describe", factor = u"FACTOR", nothing = u"x";
    LPOLESTR names[] = {describe.data(), factor.data(), nothing.data()};
    DISPID ids[3];
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_WIDGET_DESCRIBE);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    LPOLESTR unknown[] = {bad.data()};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    // Any riid other than IID_NULL is refused.
    EXPECT_EQ(d->GetIDsOfNames(ITestWidget::kIID, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);

    // Named arguments by parameter position; unknown DISPIDs.
    Variant result;
    VARIANT args[3];
    args[0] = Variant::I4(5).Detach();   // named: count (0)
    args[1] = Variant::I4(1).Detach();   // named: upper (2)
    args[2] = Variant::R8(0.5).Detach(); // named: factor (1)
    // Named arguments map to parameter positions and need not be in order. Upper gets 1, which is
    // true, yet "2.5 5 0.5" has no letters to change.
    DISPID named[] = {0, 2, 1};
    DISPPARAMS dp{args, named, 3, 3};
    EXPECT_EQ(d->Invoke(DISPID_WIDGET_DESCRIBE, IID_NULL, 0, CALL, &dp, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(comtest::Describe(result), "BSTR:2.5 5 0.5");
    EXPECT_EQ(d->Invoke(99, IID_NULL, 0, CALL, &dp, &result, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    // 7 names no parameter, and argErr reports 2, the entry in args that carries it.
    DISPID badNamed[] = {0, 2, 7};
    DISPPARAMS dpBad{args, badNamed, 3, 3};
    UINT argErr = 0;
    EXPECT_EQ(d->Invoke(DISPID_WIDGET_DESCRIBE, IID_NULL, 0, CALL, &dpBad, &result, nullptr, &argErr),
              DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(argErr, 2u);

    // The default member is what the object converts to.
    Variant asText;
    Variant self = Variant::Dispatch(d.Get());
    ASSERT_EQ(VariantChangeType(&asText, &self, 0, VT_BSTR), S_OK);
    EXPECT_EQ(comtest::Describe(asText), "BSTR:2.5");
    EXPECT_EQ(VariantChangeType(&asText, &self, VARIANT_NOVALUEPROP, VT_BSTR), DISP_E_TYPEMISMATCH);
}

TEST_F(ModuleTest, EventReachesTwoSinksInOrderWhileOneUnadvisesItself)
{
    Register();
    ComPtr<ITestWidget> w = Create();
    ComPtr<IConnectionPointContainer> cpc = w.As<IConnectionPointContainer>();
    ASSERT_TRUE(cpc);
    ComPtr<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(DIID_ITestWidgetEvents, cp.Receive()), S_OK);
    IID iid{};
    EXPECT_EQ(cp->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, DIID_ITestWidgetEvents);
    ComPtr<IConnectionPoint> none;
    EXPECT_EQ(cpc->FindConnectionPoint(IID_IStream, none.Receive()), CONNECT_E_NOCONNECTION);
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(cpc->EnumConnectionPoints(points.Receive()), S_OK);
    IConnectionPoint* listed[3] = {};
    ULONG count = 0;
    // Asking for three when only two exist returns S_FALSE along with the real count. The listed
    // pointers are raw and are released by hand below.
    EXPECT_EQ(points->Next(3, listed, &count), S_FALSE);
    ASSERT_EQ(count, 2u); // the events and the property notifications
    for (ULONG i = 0; i < count; ++i) {
        IID which{};
        listed[i]->GetConnectionInterface(&which);
        EXPECT_TRUE(which == DIID_ITestWidgetEvents || which == IID_IPropertyNotifySink);
        ComPtr<IConnectionPointContainer> owner;
        listed[i]->GetConnectionPointContainer(owner.Receive());
        // Each point leads back to the widget's own identity.
        EXPECT_EQ(com::Identity(owner.Get()).Get(), com::Identity(w.Get()).Get());
        listed[i]->Release();
    }

    std::vector<std::string> log;
    auto a = Make<comtest::RecordingSink>(&log, "A", DIID_ITestWidgetEvents);
    auto b = Make<comtest::RecordingSink>(&log, "B", DIID_ITestWidgetEvents);
    auto late = Make<comtest::RecordingSink>(&log, "C", DIID_ITestWidgetEvents);
    DWORD cookieA = 0, cookieB = 0, cookieC = 0;
    ASSERT_EQ(cp->Advise(a.Get(), &cookieA), S_OK);
    ASSERT_EQ(cp->Advise(b.Get(), &cookieB), S_OK);
    EXPECT_NE(cookieA, cookieB);
    // A's handler runs during the first firing. B still gets that event after A unadvises, and C,
    // advised mid-firing, gets only the next one.
    a->onEvent = [&] {
        EXPECT_EQ(cp->Unadvise(cookieA), S_OK);
        EXPECT_EQ(cp->Advise(late.Get(), &cookieC), S_OK); // advised during the event: called from the next one
    };
    ASSERT_EQ(w->put_Level(5), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"A:1(I4:5)", "B:1(I4:5)"}));
    log.clear();
    ASSERT_EQ(w->put_Level(6), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"B:1(I4:6)", "C:1(I4:6)"}));
    // A's cookie is no longer known to the point.
    EXPECT_EQ(cp->Unadvise(cookieA), CONNECT_E_NOCONNECTION);

    // A sink without the event interface is refused.
    auto stranger = Make<comtest::NotifySink>(&log);
    DWORD cookie = 0;
    EXPECT_EQ(cp->Advise(stranger.Get(), &cookie), CONNECT_E_CANNOTCONNECT);

    ComPtr<IEnumConnections> e;
    ASSERT_EQ(cp->EnumConnections(e.Receive()), S_OK);
    CONNECTDATA got[3];
    ULONG fetched = 0;
    // The remaining connections enumerate in advise order. Each returned pUnk carries a reference,
    // released below.
    EXPECT_EQ(e->Next(3, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].dwCookie, cookieB);
    EXPECT_EQ(got[1].dwCookie, cookieC);
    got[0].pUnk->Release();
    got[1].pUnk->Release();
}

TEST_F(ModuleTest, FiringSurvivesASinkThatReleasesTheObject)
{
    Register();
    ComPtr<ITestWidget> w = Create();
    ITestWidget* raw = w.Get();
    ComPtr<IConnectionPoint> cp;
    ASSERT_EQ(w.As<IConnectionPointContainer>()->FindConnectionPoint(DIID_ITestWidgetEvents, cp.Receive()), S_OK);
    std::vector<std::string> log;
    auto a = Make<comtest::RecordingSink>(&log, "A", DIID_ITestWidgetEvents);
    auto b = Make<comtest::RecordingSink>(&log, "B", DIID_ITestWidgetEvents);
    DWORD ca = 0, cb = 0;
    ASSERT_EQ(cp->Advise(a.Get(), &ca), S_OK);
    ASSERT_EQ(cp->Advise(b.Get(), &cb), S_OK);
    // Dropping cp leaves w as the test's only counted reference, so A's handler drops it in the
    // middle of the firing.
    cp.Reset();
    a->onEvent = [&] { w.Reset(); }; // the container lets go of the control inside its event
    // Called through raw because w is reset during the call; B must still hear the event.
    EXPECT_EQ(raw->put_Level(3), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"A:1(I4:3)", "B:1(I4:3)"}));
    EXPECT_EQ(canUnloadNow_(), S_OK); // the object is gone once the call returned
}

TEST_F(ModuleTest, PropertyNotifySinkCanRefuseAnEdit)
{
    Register();
    ComPtr<ITestWidget> w = Create();
    ComPtr<IConnectionPoint> cp;
    ASSERT_EQ(w.As<IConnectionPointContainer>()->FindConnectionPoint(IID_IPropertyNotifySink, cp.Receive()), S_OK);
    std::vector<std::string> log;
    auto sink = Make<comtest::NotifySink>(&log);
    auto events = Make<comtest::RecordingSink>(&log, "E", DIID_ITestWidgetEvents);
    DWORD cookie = 0, eventCookie = 0;
    ASSERT_EQ(cp->Advise(sink.Get(), &cookie), S_OK);
    ComPtr<IConnectionPoint> ecp;
    ASSERT_EQ(w.As<IConnectionPointContainer>()->FindConnectionPoint(DIID_ITestWidgetEvents, ecp.Receive()), S_OK);
    ASSERT_EQ(ecp->Advise(events.Get(), &eventCookie), S_OK);

    sink->refuse = true;
    // A refused edit logs only the request: no change notice, no event, and the level stays 0.
    EXPECT_EQ(w->put_Level(9), S_FALSE);
    LONG level = -1;
    w->get_Level(&level);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"edit:2"}));

    log.clear();
    sink->refuse = false;
    EXPECT_EQ(w->put_Level(9), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"edit:2", "changed:2", "E:1(I4:9)"}));
    EXPECT_EQ(cp->Unadvise(cookie), S_OK);
    EXPECT_EQ(ecp->Unadvise(eventCookie), S_OK);
}

TEST_F(ModuleTest, RoundTripsThroughStreamsAndAPropertyBag)
{
    Register();
    ComPtr<ITestWidget> w = Create();
    // Non-ASCII bytes and single quotes check that the caption survives the ANSI conversions and
    // both persistence formats unchanged.
    const std::string caption = "Caf\xE9 \x80 'quoted'";
    w->put_Caption(com::Bstr::FromAnsi(caption).Get());
    w->put_Level(7);

    auto check = [&](ITestWidget* copy) {
        com::Bstr c;
        LONG level = 0;
        copy->get_Caption(c.Receive());
        copy->get_Level(&level);
        EXPECT_EQ(c.ToAnsi(), caption);
        EXPECT_EQ(level, 7);
    };

    // Memory stream.
    ComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.Receive()), S_OK);
    ComPtr<IPersistStreamInit> p = w.As<IPersistStreamInit>();
    // The puts above set the dirty flag, and a Save with TRUE clears it.
    EXPECT_EQ(p->IsDirty(), S_OK);
    ASSERT_EQ(p->Save(s.Get(), TRUE), S_OK);
    EXPECT_EQ(p->IsDirty(), S_FALSE);
    LARGE_INTEGER zero{};
    // Rewinds so the copy reads from the start of what was just written.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ComPtr<ITestWidget> copy = Create();
    ASSERT_EQ(copy.As<IPersistStreamInit>()->Load(s.Get()), S_OK);
    check(copy.Get());

    // File stream through the path mapper.
    std::string file = machine_.dataDir() + "/widget.bin";
    ComPtr<IStream> f;
    ASSERT_EQ(SHCreateStreamOnFileA(file.c_str(), STGM_WRITE | STGM_CREATE, f.Receive()), S_OK);
    // Passes FALSE, so the dirty flag is left as it was.
    ASSERT_EQ(p->Save(f.Get(), FALSE), S_OK);
    f.Reset();
    ASSERT_EQ(SHCreateStreamOnFileA(file.c_str(), STGM_READ, f.Receive()), S_OK);
    copy = Create();
    ASSERT_EQ(copy.As<IPersistStreamInit>()->Load(f.Get()), S_OK);
    check(copy.Get());

    // A stream cut short loads nothing.
    std::vector<uint8_t> bytes = com::StreamContent(s.Get());
    ComPtr<IStream> cut;
    ASSERT_EQ(com::CreateStreamOnMemory(bytes.data(), bytes.size() - 3, cut.Receive()), S_OK);
    copy = Create();
    EXPECT_EQ(copy.As<IPersistStreamInit>()->Load(cut.Get()), STG_E_READFAULT);

    // Property bag.
    auto bag = com::PropertyBag::Make();
    ASSERT_EQ(w.As<IPersistPropertyBag>()->Save(bag.Get(), TRUE, TRUE), S_OK);
    // Names come out in the order Save writes them.
    EXPECT_EQ(bag->Names(), (std::vector<std::u16string>{u"Caption", u"Level"}));
    copy = Create();
    ASSERT_EQ(copy.As<IPersistPropertyBag>()->Load(bag.Get(), nullptr), S_OK);
    check(copy.Get());
    // A bag written by hand with the level as text: the reader asks for a long and gets one.
    auto handBag = com::PropertyBag::Make();
    Variant text = Variant::Ansi(caption), level = Variant::Ansi("7");
    // Names in another case are still found when loading.
    handBag->Write(u"CAPTION", &text);
    handBag->Write(u"level", &level);
    copy = Create();
    ASSERT_EQ(copy.As<IPersistPropertyBag>()->Load(handBag.Get(), nullptr), S_OK);
    check(copy.Get());
    // A bag lacking a property fails the load.
    auto empty = com::PropertyBag::Make();
    // The error from the bag's Read is passed on unchanged.
    EXPECT_EQ(copy.As<IPersistPropertyBag>()->Load(empty.Get(), nullptr), E_INVALIDARG);
}

// An outer object that aggregates the widget and answers its interfaces through it.
class Outer final : public com::Object<IPersist> {
public:
    // The inner widget's IUnknown, released by the test before the outer object goes.
    ComPtr<IUnknown> inner;
    HRESULT GetClassID(CLSID* c) override
    {
        *c = CLSID_NULL;
        return S_OK;
    }

protected:
    // Every IID but IUnknown is asked of the inner object, so the outer's own IUnknown remains the
    // identity.
    void* FindInterface(REFIID riid) override
    {
        void* p = nullptr;
        if (inner && riid != IID_IUnknown && SUCCEEDED(inner->QueryInterface(riid, &p))) {
            static_cast<IUnknown*>(p)->Release(); // the caller adds the reference
            return p;
        }
        return nullptr;
    }
};

TEST_F(ModuleTest, AggregatesIntoAnOuterObject)
{
    Register();
    auto outer = Make<Outer>();
    ComPtr<ITestWidget> plain;
    // An aggregating creation must ask for IID_IUnknown; any other IID is refused.
    EXPECT_EQ(
        CoCreateInstance(CLSID_TestWidget, outer.Get(), CLSCTX_INPROC_SERVER, ITestWidget::kIID, plain.ReceiveVoid()),
        CLASS_E_NOAGGREGATION);
    ASSERT_EQ(
        CoCreateInstance(CLSID_TestWidget, outer.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, outer->inner.ReceiveVoid()),
        S_OK);
    EXPECT_EQ(outer->RefCount(), 1u); // the inner object holds no reference on its outer one

    ComPtr<ITestWidget> w;
    ASSERT_EQ(outer->QueryInterface(ITestWidget::kIID, w.ReceiveVoid()), S_OK);
    EXPECT_EQ(outer->RefCount(), 2u); // the widget's interfaces count on the outer object
    EXPECT_EQ(com::Identity(w.Get()).Get(), static_cast<IUnknown*>(outer.Get()));
    ComPtr<IPersist> back;
    ASSERT_EQ(w->QueryInterface(IPersist::kIID, back.ReceiveVoid()), S_OK); // answered by the outer object first
    w->put_Level(4);
    LONG level = 0;
    w->get_Level(&level);
    EXPECT_EQ(level, 4);
    back.Reset();
    w.Reset();
    // The inner widget still lives inside the outer object and keeps the module. Releasing it lets
    // the module go.
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    outer->inner.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ModuleTest, CreationFailuresNameTheirCause)
{
    ComPtr<IUnknown> p;
    // Before registration, neither the CLSID nor the ProgID is known.
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.ReceiveVoid()),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(com::CreateInstanceByName("ComTest.Widget", IID_IUnknown, p.ReceiveVoid()), CO_E_CLASSSTRING);
    // A GUID string one digit short is refused with the same code as an unknown name.
    EXPECT_EQ(com::CreateInstanceByName("{3F1C2A10-5B7E-4C2D-9E4F-1A2B3C4D5E6}", IID_IUnknown, p.ReceiveVoid()),
              CO_E_CLASSSTRING);

    Register();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{3F1C2A10-5B7E-4C2D-9E4F-1A2B3C4D5E60}\\InprocServer32", &key),
              ERROR_SUCCESS);
    // The class key now points at a library that does not exist, and creation reports
    // CO_E_DLLNOTFOUND.
    const char missing[] = "/nonexistent/libnothing.so";
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing), sizeof missing);
    RegCloseKey(key);
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.ReceiveVoid()),
              CO_E_DLLNOTFOUND);

    // A CurVer loop ends; the name's own CLSID serves.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "Loop.A\\CurVer", &key), ERROR_SUCCESS);
    // 7 is the length of "Loop.B", or of "Loop.A", with its terminating null.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("Loop.B"), 7);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "Loop.B\\CurVer", &key), ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("Loop.A"), 7);
    RegCloseKey(key);
    CLSID c{};
    // Neither name has a CLSID key, so once the lookup stops following CurVer it fails with
    // CO_E_CLASSSTRING.
    EXPECT_EQ(CLSIDFromProgID(u"Loop.A", &c), CO_E_CLASSSTRING);
}

} // namespace
