// The list control as a container sees it beyond its own interface: type information read through
// ITypeInfo, the event interface found through the class information, frozen events, advise sinks
// for saves, closes, renames, data and view changes, verbs, and focus and activation on a click.
#include "llist_fixture.h"

#include "platform/atl/container_site.h"
#include "platform/com/storage.h"
#include "platform/com/typeinfo.h"
#include "platform/testing/headless_parent.h"
#include "platform/user_headless.h"

using com::ComPtr;
using com::Variant;
using namespace llisttest;

namespace {

// Takes ownership of the BSTR and frees it, so each string received from the type information
// calls is released exactly once here. A null BSTR becomes an empty string.
std::string Ansi(BSTR s)
{
    std::string text = s ? com::AnsiFromBstr(s) : std::string();
    SysFreeString(s);
    return text;
}

// One expected FUNCDESC. A property's get and put are separate rows that share one id, and
// `params` counts the arguments of that single function.
struct MemberRow {
    DISPID id;
    const char* name;
    INVOKEKIND kind;
    int params;
    const char* help;
};

// The interface's table, in the order of its functions.
const MemberRow kListMembers[] = {
    {DISPID_BACKCOLOR, "BackColor", INVOKE_PROPERTYPUT, 1, "property BackColor"},
    {DISPID_BACKCOLOR, "BackColor", INVOKE_PROPERTYGET, 0, "property BackColor"},
    {DISPID_FONT, "Font", INVOKE_PROPERTYPUTREF, 1, "property Font"},
    {DISPID_FONT, "Font", INVOKE_PROPERTYPUT, 1, "property Font"},
    {DISPID_FONT, "Font", INVOKE_PROPERTYGET, 0, "property Font"},
    {DISPID_FORECOLOR, "ForeColor", INVOKE_PROPERTYPUT, 1, "property ForeColor"},
    {DISPID_FORECOLOR, "ForeColor", INVOKE_PROPERTYGET, 0, "property ForeColor"},
    {DISPID_APPEARANCE, "Appearance", INVOKE_PROPERTYPUT, 1, "property Appearance"},
    {DISPID_APPEARANCE, "Appearance", INVOKE_PROPERTYGET, 0, "property Appearance"},
    {DISPID_BORDERVISIBLE, "BorderVisible", INVOKE_PROPERTYPUT, 1, "property BorderVisible"},
    {DISPID_BORDERVISIBLE, "BorderVisible", INVOKE_PROPERTYGET, 0, "property BorderVisible"},
    {1, "DataFile", INVOKE_PROPERTYGET, 0, "property DataFile"},
    {1, "DataFile", INVOKE_PROPERTYPUT, 1, "property DataFile"},
    {2, "Catalogs", INVOKE_PROPERTYGET, 0, "property Catalogs"},
    {3, "TopItem", INVOKE_PROPERTYGET, 0, "property TopItem"},
    {3, "TopItem", INVOKE_PROPERTYPUT, 1, "property TopItem"},
    {4, "SelectedItem", INVOKE_PROPERTYGET, 0, "property SelectedItem"},
    {4, "SelectedItem", INVOKE_PROPERTYPUT, 1, "property SelectedItem"},
    {5, "ItemCount", INVOKE_PROPERTYGET, 0, "property ItemCount"},
    {6, "CatalogCount", INVOKE_PROPERTYGET, 0, "property CatalogCount"},
    {7, "CatalogType", INVOKE_PROPERTYGET, 1, "property CatalogType"},
    {8, "CurCatalog", INVOKE_PROPERTYGET, 0, "property CurCatalog"},
    {8, "CurCatalog", INVOKE_PROPERTYPUT, 1, "property CurCatalog"},
    {9, "ItemText", INVOKE_PROPERTYGET, 1, "property ItemText"},
    {10, "SelectString", INVOKE_FUNC, 1, "method SelectString"},
    {11, "ItemData0", INVOKE_PROPERTYGET, 1, "property ItemData0"},
    {12, "ItemData1", INVOKE_PROPERTYGET, 1, "property ItemData1"},
    {13, "ItemData2", INVOKE_PROPERTYGET, 1, "property ItemData2"},
};

// Only default handling: the parent needs to exist but does nothing of its own.
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// A top-level window on a fresh headless screen for the control to live in.
HWND StartScreenWithParent()
{
    // The parent covers the whole 320x200 screen. Tests that call this destroy the parent and stop
    // the headless screen at their end.
    return testing_support::StartScreenWithParent(320, 200, {"LListContainerParent", {0, 0, 320, 200}, ParentProc});
}

// Each test gets a fresh machine and a newly created list. Control() downcasts to the
// implementation class to reach SetSelection.
class LListContainerTest : public ::testing::Test {
protected:
    void SetUp() override { list_ = NewList(); }
    oklamo::COklamoLList* Control() { return static_cast<oklamo::COklamoLList*>(list_.Get()); }

    TestMachine machine_;
    ComPtr<IOklamoLList> list_;
};

TEST_F(LListContainerTest, TypeInformationDescribesEveryMemberOfTheDispatchTable)
{
    UINT count = 0;
    ASSERT_EQ(list_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    // The count above is 1, so only index 0 exists; index 1 must be refused rather than answered.
    EXPECT_EQ(list_->GetTypeInfo(1, 0, info.Receive()), DISP_E_BADINDEX);
    ASSERT_EQ(list_->GetTypeInfo(0, 0, info.Receive()), S_OK);

    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IOklamoLList::kIID);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    // The table's 28 rows cover 18 names, because each get, put and putref counts as its own
    // function.
    EXPECT_EQ(attr->cFuncs, std::size(kListMembers));
    EXPECT_EQ(attr->cVars, 0);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    info->ReleaseTypeAttr(attr);

    BSTR name = nullptr, doc = nullptr;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Ansi(name), "IOklamoLList");
    EXPECT_EQ(Ansi(doc), "IOklamoLList Interface");

    // GetFuncDesc takes a position, not an id. Stock properties list put before get and custom
    // ones get before put, so reordering the table breaks this loop.
    for (UINT i = 0; i < std::size(kListMembers); ++i) {
        const MemberRow& want = kListMembers[i];
        FUNCDESC* desc = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &desc), S_OK) << want.name;
        EXPECT_EQ(desc->memid, want.id) << want.name;
        EXPECT_EQ(desc->invkind, want.kind) << want.name;
        EXPECT_EQ(desc->cParams, want.params) << want.name;
        BSTR names[4] = {};
        UINT got = 0;
        // Asked by member id, GetNames returns the member name first and then its parameter names,
        // up to 4 in all.
        ASSERT_EQ(info->GetNames(desc->memid, names, 4, &got), S_OK);
        ASSERT_GE(got, 1u);
        EXPECT_EQ(Ansi(names[0]), want.name);
        // Only names[0] went through Ansi, so the parameter names are freed here.
        for (UINT n = 1; n < got; ++n)
            SysFreeString(names[n]);
        info->ReleaseFuncDesc(desc);
        // Get and put share an id, so the help string is the property's.
        ASSERT_EQ(info->GetDocumentation(want.id, nullptr, &doc, nullptr, nullptr), S_OK);
        EXPECT_EQ(Ansi(doc), want.help) << want.name;
    }
    FUNCDESC* past = nullptr;
    // One past the last function is not found, and since cVars is 0, neither is the first
    // variable.
    EXPECT_EQ(info->GetFuncDesc(UINT(std::size(kListMembers)), &past), TYPE_E_ELEMENTNOTFOUND);
    VARDESC* var = nullptr;
    EXPECT_EQ(info->GetVarDesc(0, &var), TYPE_E_ELEMENTNOTFOUND);

    // Names resolve without regard to case, parameters to their positions.
    std::u16string member = u"itemtext", param = u"INDEX";
    LPOLESTR names[] = {member.data(), param.data()};
    MEMBERID ids[2] = {};
    // A mixed-case "itemtext" still resolves to id 9, and "INDEX" gets 0, its position among
    // ItemText's parameters.
    ASSERT_EQ(info->GetIDsOfNames(names, 2, ids), S_OK);
    EXPECT_EQ(ids[0], 9);
    EXPECT_EQ(ids[1], 0);
    std::u16string unknown = u"NoSuchMember";
    LPOLESTR one[] = {unknown.data()};
    // A single unknown name fails the whole call.
    EXPECT_EQ(info->GetIDsOfNames(one, 1, ids), DISP_E_UNKNOWNNAME);
}

TEST_F(LListContainerTest, ContainerFindsTheEventInterfaceThroughTheClassInformationAndAdvisesIt)
{
    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(list_.As<IProvideClassInfo>()->GetClassInfo(coclass.Receive()), S_OK);
    BSTR name = nullptr, doc = nullptr;
    ASSERT_EQ(coclass->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Ansi(name), "OklamoLList");
    EXPECT_EQ(Ansi(doc), "OklamoLList Class");

    // The event interface is found from the object through its class information, as a container
    // would find it, not supplied by the test.
    const IID events = atl::FindEventInterface(list_.Get());
    ASSERT_EQ(events, DIID__IOklamoLListEvents);
    // The event interface's members, with their help texts, come from the same library.
    ComPtr<ITypeLib> library;
    ASSERT_EQ(coclass->GetContainingTypeLib(library.Receive(), nullptr), S_OK);
    ASSERT_EQ(library->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Ansi(name), "OKLAMOOBJECTSLib");
    EXPECT_EQ(Ansi(doc), "OklamoObjects 1.0 Type Library");
    TLIBATTR* libAttr = nullptr;
    ASSERT_EQ(library->GetLibAttr(&libAttr), S_OK);
    EXPECT_EQ(libAttr->guid, LIBID_OKLAMOOBJECTSLib);
    EXPECT_EQ(libAttr->lcid, 0x409u);
    library->ReleaseTLibAttr(libAttr);
    ComPtr<ITypeInfo> eventInfo;
    // The event interface's type information is looked up by its GUID in the library that contains
    // the coclass.
    ASSERT_EQ(library->GetTypeInfoOfGuid(events, eventInfo.Receive()), S_OK);
    ASSERT_EQ(eventInfo->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Ansi(doc), "_IOklamoLListEvents Interface");
    // Event members are found by their dispatch ids. The help strings are compared exactly as the
    // library stores them.
    ASSERT_EQ(eventInfo->GetDocumentation(DISPID_LLIST_SELCHANGE, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Ansi(name), "LListSelChange");
    EXPECT_EQ(Ansi(doc), "method LListSelCHange");
    ASSERT_EQ(eventInfo->GetDocumentation(DISPID_LLIST_DBLCLICK, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Ansi(doc), "method LListDblClick");

    auto sink = atl::RecordingSink::Make(events);
    ASSERT_NE(atl::AdviseSink(list_.Get(), events, sink.Get()), 0u);
    // Loads the sample catalogs so that there is an item 1 to select.
    ASSERT_EQ(Put(list_.Get(), u"DataFile", Variant::Ansi(WriteCatalogFile(machine_, "c.kwd", SampleCatalogs()))),
              S_OK);
    // Moving the selection sends exactly one event through the advised connection.
    Control()->SetSelection(1, true);
    EXPECT_EQ(sink->events, std::vector<DISPID>{DISPID_LLIST_SELCHANGE});
}

TEST_F(LListContainerTest, FrozenEventsAreDroppedUntilEveryFreezeIsUndone)
{
    ASSERT_EQ(Put(list_.Get(), u"DataFile", Variant::Ansi(WriteCatalogFile(machine_, "c.kwd", SampleCatalogs()))),
              S_OK);
    auto sink = EventSink::Make();
    Advise(list_.Get(), DIID__IOklamoLListEvents, sink.Get());
    auto control = list_.As<IOleControl>();
    // Freezes nest: two freezes need two thaws.
    ASSERT_EQ(control->FreezeEvents(TRUE), S_OK);
    ASSERT_EQ(control->FreezeEvents(TRUE), S_OK);
    Control()->SetSelection(1, true);
    ASSERT_EQ(control->FreezeEvents(FALSE), S_OK);
    // After one thaw the control is still frozen, so this change is silent too.
    Control()->SetSelection(2, true);
    EXPECT_TRUE(sink->events.empty());
    ASSERT_EQ(control->FreezeEvents(FALSE), S_OK);
    // Events raised while frozen are dropped, not queued and replayed on the final thaw.
    EXPECT_TRUE(sink->events.empty()); // nothing held back comes now
    Control()->SetSelection(3, true);
    EXPECT_EQ(sink->events, std::vector<DISPID>{DISPID_LLIST_SELCHANGE});
    // One thaw too many does not leave the control frozen or below zero.
    ASSERT_EQ(control->FreezeEvents(FALSE), S_OK);
    Control()->SetSelection(0, true);
    EXPECT_EQ(sink->events.size(), 2u);

    CONTROLINFO info;
    // Preset to a nonzero count to show that GetControlInfo overwrites it with no accelerators.
    info.cAccel = 9;
    ASSERT_EQ(control->GetControlInfo(&info), S_OK);
    EXPECT_EQ(info.cAccel, 0);
    EXPECT_EQ(info.hAccel, nullptr);
}

TEST_F(LListContainerTest, PersistedPropertyChangesReachTheDataAdviseSinks)
{
    auto data = list_.As<IDataObject>();
    auto sink = atl::RecordingAdviseSink::Make();
    FORMATETC any;
    DWORD cookie = 0;
    // ADVF_NODATA asks only for change notices, without the data itself. A nonzero cookie marks
    // the connection.
    ASSERT_EQ(data->DAdvise(&any, ADVF_NODATA, sink.Get(), &cookie), S_OK);
    EXPECT_NE(cookie, 0u);

    const struct {
        const char* what;
        std::function<void()> change;
        size_t notices;
    } cases[] = {
        {"BackColor put", [&] { list_->put_BackColor(0xFF); }, 1},
        {"Appearance put", [&] { list_->put_Appearance(0); }, 1},
        {"Font putref, which keeps the object given", [&] { list_->putref_Font(nullptr); }, 0},
        {"a new extent", [&] {
             SIZEL size{5000, 3000};
             list_.As<IOleObject>()->SetExtent(DVASPECT_CONTENT, &size);
         }, 1},
        {"the same extent again", [&] {
             // Setting the extent the control already has must not count as a change.
             SIZEL size{5000, 3000};
             list_.As<IOleObject>()->SetExtent(DVASPECT_CONTENT, &size);
         }, 0},
        {"TopItem put, not persisted", [&] { list_->put_TopItem(0); }, 0},
    };
    for (const auto& c : cases) {
        // Each case is measured by the growth of OnDataChange during its own change alone, so
        // earlier cases do not affect later ones.
        const size_t before = sink->Count("OnDataChange");
        c.change();
        EXPECT_EQ(sink->Count("OnDataChange") - before, c.notices) << c.what;
    }

    // A refused edit changes nothing and tells nobody.
    auto notify = NotifySink::Make();
    // The property sink vetoes edits. put_ForeColor then returns S_FALSE, and neither the value
    // change nor a data notice follows.
    notify->answer = S_FALSE;
    DWORD notifyCookie = Advise(list_.Get(), IID_IPropertyNotifySink, notify.Get());
    const size_t before = sink->Count("OnDataChange");
    EXPECT_EQ(list_->put_ForeColor(0x00FF00), S_FALSE);
    EXPECT_EQ(sink->Count("OnDataChange"), before);
    ComPtr<IConnectionPoint> point;
    list_.As<IConnectionPointContainer>()->FindConnectionPoint(IID_IPropertyNotifySink, point.Receive());
    // Removed so that the later put_BackColor is not vetoed; otherwise the final check would pass
    // for the wrong reason.
    point->Unadvise(notifyCookie);

    ComPtr<IEnumSTATDATA> connections;
    ASSERT_EQ(data->EnumDAdvise(connections.Receive()), S_OK);
    STATDATA stat;
    ULONG fetched = 0;
    // Exactly one data connection exists, and it holds the cookie and sink given to DAdvise. The
    // enumerator hands out a reference to the sink, which the caller releases.
    ASSERT_EQ(connections->Next(1, &stat, &fetched), S_OK);
    EXPECT_EQ(stat.dwConnection, cookie);
    EXPECT_EQ(stat.pAdvSink, static_cast<IAdviseSink*>(sink.Get()));
    stat.pAdvSink->Release();
    EXPECT_EQ(connections->Next(1, &stat, &fetched), S_FALSE);

    ASSERT_EQ(data->DUnadvise(cookie), S_OK);
    // A cookie that has already been unadvised is refused the second time.
    EXPECT_NE(data->DUnadvise(cookie), S_OK);
    list_->put_BackColor(0xFF00);
    // `before` was taken before the vetoed edit, which added nothing, so the count must still
    // equal it.
    EXPECT_EQ(sink->Count("OnDataChange"), before);
}

TEST_F(LListContainerTest, SavesClosesAndRenamesReachTheObjectsAdviseSinks)
{
    auto object = list_.As<IOleObject>();
    auto sink = atl::RecordingAdviseSink::Make();
    DWORD cookie = 0;
    ASSERT_EQ(object->Advise(sink.Get(), &cookie), S_OK);
    ComPtr<IStorage> storage;
    ASSERT_EQ(com::CreateMemoryStorage(storage.Receive()), S_OK);
    ASSERT_EQ(list_.As<IPersistStorage>()->Save(storage.Get(), TRUE), S_OK);
    ASSERT_EQ(object->SetMoniker(0, nullptr), S_OK);
    ASSERT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
    // Save, SetMoniker and Close each reach the object's advise sink once, in the order they were
    // called.
    EXPECT_EQ(sink->notices, (std::vector<std::string>{"OnSave", "OnRename", "OnClose"}));

    ComPtr<IEnumSTATDATA> connections;
    ASSERT_EQ(object->EnumAdvise(connections.Receive()), S_OK);
    STATDATA stat[2];
    ULONG fetched = 0;
    // Asking for two connections yields one and S_FALSE, which proves a single advise connection.
    EXPECT_EQ(connections->Next(2, stat, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(stat[0].dwConnection, cookie);
    stat[0].pAdvSink->Release();
    ASSERT_EQ(object->Unadvise(cookie), S_OK);
    object->Close(OLECLOSE_NOSAVE);
    // The Close after Unadvise does not reach the sink, so OnClose stays at 1.
    EXPECT_EQ(sink->Count("OnClose"), 1u);

    LPOLESTR type = nullptr;
    ASSERT_EQ(object->GetUserType(USERCLASSTYPE_FULL, &type), S_OK);
    // Matches the class name the registration script gives the CLSID. The caller frees the string.
    EXPECT_EQ(std::u16string(type), u"OklamoLList Class");
    CoTaskMemFree(type);
}

TEST_F(LListContainerTest, TheVerbsEnumeratedAreTheOnesDoVerbAnswers)
{
    HWND parent = StartScreenWithParent();
    auto object = list_.As<IOleObject>();
    ComPtr<IEnumOLEVERB> verbs;
    ASSERT_EQ(object->EnumVerbs(verbs.Receive()), S_OK);
    std::vector<LONG> listed;
    OLEVERB verb;
    // Asking for one verb at a time allows a null fetched count. Each verb name is allocated for
    // the caller and freed here.
    while (verbs->Next(1, &verb, nullptr) == S_OK) {
        listed.push_back(verb.lVerb);
        CoTaskMemFree(verb.lpszVerbName);
    }
    EXPECT_EQ(listed, (std::vector<LONG>{OLEIVERB_PRIMARY, OLEIVERB_SHOW, OLEIVERB_HIDE, OLEIVERB_UIACTIVATE,
                                         OLEIVERB_INPLACEACTIVATE}));
    RECT position = {0, 0, 100, 80};
    // Every enumerated verb must succeed against the parent window, so enumeration and DoVerb stay
    // in step.
    for (LONG v : listed)
        EXPECT_EQ(object->DoVerb(v, nullptr, nullptr, 0, parent, &position), S_OK) << v;
    // Verb 7 is not enumerated. It must give OLEOBJ_S_INVALIDVERB, which is a success code, not a
    // failure.
    EXPECT_EQ(object->DoVerb(7, nullptr, nullptr, 0, parent, &position), OLEOBJ_S_INVALIDVERB);
    // The control is closed before its parent window is destroyed and the headless screen is
    // stopped.
    object->Close(OLECLOSE_NOSAVE);
    DestroyWindow(parent);
    user::headless::Stop();
}

TEST_F(LListContainerTest, ARedrawOutOfPlaceIsAViewChangeForTheViewSink)
{
    HWND parent = StartScreenWithParent();
    auto view = list_.As<IViewObject>();
    auto sink = atl::RecordingAdviseSink::Make();
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, sink.Get()), S_OK);
    ComPtr<IAdviseSink> kept;
    DWORD aspects = 0;
    // GetAdvise must return the aspect and sink given to SetAdvise, with a reference the ComPtr
    // releases.
    ASSERT_EQ(view->GetAdvise(&aspects, nullptr, kept.Receive()), S_OK);
    EXPECT_EQ(aspects, DVASPECT_CONTENT);
    EXPECT_EQ(kept.Get(), static_cast<IAdviseSink*>(sink.Get()));

    // While the control is not in place, a visible property change and a newly loaded data file
    // each raise one view change.
    list_->put_ForeColor(0x123456);
    EXPECT_EQ(sink->Count("OnViewChange"), 1u);
    ASSERT_EQ(Put(list_.Get(), u"DataFile", Variant::Ansi(WriteCatalogFile(machine_, "c.kwd", SampleCatalogs()))),
              S_OK);
    EXPECT_EQ(sink->Count("OnViewChange"), 2u);

    // In place the control repaints its own window instead.
    RECT position = {0, 0, 100, 80};
    ASSERT_EQ(list_.As<IOleObject>()->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &position), S_OK);
    list_->put_ForeColor(0x654321);
    // Once active in place, the control repaints its own window and the view sink hears nothing.
    EXPECT_EQ(sink->Count("OnViewChange"), 2u);
    list_.As<IOleObject>()->Close(OLECLOSE_NOSAVE);
    // After Close the control is out of place again. The sink is cleared so that the next put
    // reaches no one, which shows null removes the advise.
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, nullptr), S_OK);
    list_->put_ForeColor(0x111111);
    EXPECT_EQ(sink->Count("OnViewChange"), 2u);
    DestroyWindow(parent);
    user::headless::Stop();
}

TEST_F(LListContainerTest, AnAmbientChangeIsReadAgain)
{
    auto site = atl::ContainerSite::Make();
    site->SetAmbient(DISPID_AMBIENT_BACKCOLOR, Variant::I4(0x00112233));
    // Attaching the site reads the ambient back colour, which then appears as the control's
    // BackColor.
    ASSERT_EQ(list_.As<IOleObject>()->SetClientSite(site.Get()), S_OK);
    OLE_COLOR back = 0;
    list_->get_BackColor(&back);
    EXPECT_EQ(back, 0x00112233u);
    // Changing the site's ambients alone changes nothing until the control is told.
    site->SetAmbient(DISPID_AMBIENT_BACKCOLOR, Variant::I4(0x00445566));
    site->SetAmbient(DISPID_AMBIENT_FORECOLOR, Variant::I4(0x00778899));
    // Only the ambient named is read again; DISPID_UNKNOWN reads them all.
    ASSERT_EQ(list_.As<IOleControl>()->OnAmbientPropertyChange(DISPID_AMBIENT_BACKCOLOR), S_OK);
    OLE_COLOR fore = 0;
    list_->get_BackColor(&back);
    list_->get_ForeColor(&fore);
    EXPECT_EQ(back, 0x00445566u);
    // ForeColor still holds the value it had before, because the site had no ForeColor ambient
    // when it was attached and only BackColor was read again.
    EXPECT_EQ(fore, 0x80000008u);
    ASSERT_EQ(list_.As<IOleControl>()->OnAmbientPropertyChange(DISPID_UNKNOWN), S_OK);
    list_->get_ForeColor(&fore);
    EXPECT_EQ(fore, 0x00778899u);
    list_.As<IOleObject>()->SetClientSite(nullptr);
}

TEST_F(LListContainerTest, AClickTellsTheContainerOfUIActivationAndFocus)
{
    HWND parent = StartScreenWithParent();
    HWND other = CreateWindowEx(0, "LListContainerParent", "", WS_CHILD | WS_VISIBLE, 200, 0, 100, 100, parent,
                                nullptr, nullptr, nullptr);
    auto site = atl::ContainerSite::Make();
    RECT position = {10, 10, 150, 110};
    // Embeds the control in the parent at 10,10 to 150,110 with the test site as its container.
    ASSERT_EQ(atl::Embed(list_.Get(), site.Get(), nullptr, nullptr, parent, position), S_OK);
    ASSERT_EQ(Put(list_.Get(), u"DataFile", Variant::Ansi(WriteCatalogFile(machine_, "c.kwd", SampleCatalogs()))),
              S_OK);
    user::headless::Pump();
    // Loading data and pumping messages must not activate the control or give it focus.
    EXPECT_TRUE(site->notices.empty());

    // The screen point 20,15 lies 10 right of and 5 below the control's corner, inside the first
    // row, so item 0 becomes selected.
    user::headless::Click(user::MouseButton::Left, 20, 15);
    user::headless::Pump();
    EXPECT_EQ(site->notices, (std::vector<std::string>{"OnUIActivate", "OnFocus(1)"}));
    LONG selected = -1;
    list_->get_SelectedItem(&selected);
    EXPECT_EQ(selected, 0);

    // A second click in the active control moves nothing on the container's side.
    user::headless::Click(user::MouseButton::Left, 20, 15);
    user::headless::Pump();
    // A click in a control that is already UI-active adds no notices.
    EXPECT_EQ(site->notices.size(), 2u);

    SetFocus(other);
    ASSERT_EQ(list_.As<IOleInPlaceObject>()->UIDeactivate(), S_OK);
    // Focus has already moved to the sibling, so the site sees focus lost before UI deactivation.
    EXPECT_EQ(site->notices, (std::vector<std::string>{"OnUIActivate", "OnFocus(1)", "OnFocus(0)", "OnUIDeactivate"}));

    // UI activation through the verb does the same as a click.
    auto object = list_.As<IOleObject>();
    ASSERT_EQ(object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site.Get(), 0, parent, &position), S_OK);
    // The verb adds the same two notices as a click, after the four recorded so far.
    EXPECT_EQ(site->notices.size(), 6u);
    EXPECT_EQ(site->notices[4], "OnUIActivate");
    EXPECT_EQ(site->notices[5], "OnFocus(1)");
    object->Close(OLECLOSE_NOSAVE);
    // Closing a UI-active control ends with OnUIDeactivate at the site.
    EXPECT_EQ(site->notices.back(), "OnUIDeactivate");
    object->SetClientSite(nullptr);
    DestroyWindow(parent);
    user::headless::Stop();
}

} // namespace
