// The globe control as a container sees it beyond IZeqControl: type information read through
// ITypeInfo, the event interface found through the class information, frozen events, view changes
// while out of place, and focus and activation on a click.
#include "control_fixture.h"

#include "platform/com/typeinfo.h"

using namespace zeqtest;

namespace {

// Converts the BSTR and then frees it, so callers hand over ownership of the string; a null BSTR
// gives an empty string.
std::string Ansi(BSTR s)
{
    std::string text = s ? com::AnsiFromBstr(s) : std::string();
    SysFreeString(s);
    return text;
}

// One expected entry of the dispatch type info: the FUNCDESC fields the test checks, plus the name
// and help string that GetDocumentation returns for the member id.
struct MemberRow {
    DISPID id;
    const char* name;
    INVOKEKIND kind;
    int params;
    VARTYPE result;
    const char* help;
};

// Rows must follow the type info's function order, because the test reads GetFuncDesc(i) by
// position. A get/put pair takes two rows with one DISPID, so the 25 rows count functions, not
// ids. Help strings are compared verbatim, which is why the user_float row expects a help text
// that differs from its name.
const MemberRow kZeqMembers[] = {
    {1, "LoadFromFile", INVOKE_FUNC, 1, VT_VOID, "method LoadFromFile"},
    {11, "LoadLabels", INVOKE_FUNC, 2, VT_VOID, "method LoadLabels"},
    {13, "distance", INVOKE_PROPERTYGET, 0, VT_R8, "property distance"},
    {13, "distance", INVOKE_PROPERTYPUT, 1, VT_VOID, "property distance"},
    {14, "redraw", INVOKE_FUNC, 0, VT_VOID, "method redraw"},
    {15, "latitude", INVOKE_PROPERTYGET, 0, VT_R8, "property latitude"},
    {15, "latitude", INVOKE_PROPERTYPUT, 1, VT_VOID, "property latitude"},
    {16, "longitude", INVOKE_PROPERTYGET, 0, VT_R8, "property longitude"},
    {16, "longitude", INVOKE_PROPERTYPUT, 1, VT_VOID, "property longitude"},
    {17, "labels", INVOKE_PROPERTYGET, 0, VT_I4, "property labels"},
    {17, "labels", INVOKE_PROPERTYPUT, 1, VT_VOID, "property labels"},
    {18, "grid", INVOKE_PROPERTYGET, 0, VT_I4, "property grid"},
    {18, "grid", INVOKE_PROPERTYPUT, 1, VT_VOID, "property grid"},
    {19, "shadow", INVOKE_PROPERTYGET, 0, VT_I4, "property shadow"},
    {19, "shadow", INVOKE_PROPERTYPUT, 1, VT_VOID, "property shadow"},
    {20, "object_name", INVOKE_PROPERTYGET, 0, VT_BSTR, "property object_name"},
    {21, "user_string", INVOKE_PROPERTYGET, 1, VT_BSTR, "property user_string"},
    {22, "number_of_user_strings", INVOKE_PROPERTYGET, 1, VT_I4, "property number_of_user_strings"},
    {23, "number_of_user_floats", INVOKE_PROPERTYGET, 1, VT_I4, "property number_of_user_floats"},
    {24, "user_float", INVOKE_PROPERTYGET, 1, VT_R8, "property get_user_float"},
    {25, "is_tracking", INVOKE_PROPERTYGET, 0, VT_I4, "property is_tracking"},
    {26, "cross", INVOKE_PROPERTYGET, 0, VT_I2, "property cross"},
    {26, "cross", INVOKE_PROPERTYPUT, 1, VT_VOID, "property cross"},
    {27, "cross_color", INVOKE_PROPERTYPUT, 1, VT_VOID, "property cross_color"},
    {28, "cross_size", INVOKE_PROPERTYPUT, 1, VT_VOID, "property cross_size"},
};

TEST(ZeqTypeInfo, DescribesEveryMemberOfTheDispatchTableWithItsHelpString)
{
    ComPtr<IZeqControl> c = NewControl();
    UINT count = 0;
    ASSERT_EQ(c->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(c->GetTypeInfo(0, 0, info.Receive()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IZeqControl::kIID);
    // cFuncs must equal the table's row count, so any member added to the interface also needs a
    // row here.
    EXPECT_EQ(attr->cFuncs, std::size(kZeqMembers));
    info->ReleaseTypeAttr(attr);
    BSTR doc = nullptr;
    // MEMBERID_NIL asks for the interface's own documentation rather than a member's.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Ansi(doc), "IZeqControl Interface");
    for (UINT i = 0; i < std::size(kZeqMembers); ++i) {
        const MemberRow& want = kZeqMembers[i];
        FUNCDESC* desc = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &desc), S_OK);
        EXPECT_EQ(desc->memid, want.id) << want.name;
        EXPECT_EQ(desc->invkind, want.kind) << want.name;
        EXPECT_EQ(desc->cParams, want.params) << want.name;
        EXPECT_EQ(desc->elemdescFunc.tdesc.vt, want.result) << want.name;
        info->ReleaseFuncDesc(desc);
        BSTR name = nullptr;
        // Documentation is looked up by member id, not by index, so both rows of a get/put pair
        // get the same name and help; that is why those rows repeat both.
        ASSERT_EQ(info->GetDocumentation(want.id, &name, &doc, nullptr, nullptr), S_OK);
        EXPECT_EQ(Ansi(name), want.name);
        EXPECT_EQ(Ansi(doc), want.help);
    }
}

TEST(ZeqTypeInfo, TheContainerFindsTheEventsThroughTheClassAndHearsThem)
{
    ComPtr<IZeqControl> c = NewControl();
    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(c.As<IProvideClassInfo>()->GetClassInfo(coclass.Receive()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_EQ(attr->guid, CLSID_ZeqControl);
    // Two implemented types: index 0 is the default incoming interface, and index 1 is the default
    // source, the event interface a container connects to.
    EXPECT_EQ(attr->cImplTypes, 2);
    coclass->ReleaseTypeAttr(attr);
    INT flags = 0;
    ASSERT_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
    ASSERT_EQ(coclass->GetImplTypeFlags(1, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);

    // The event IID is resolved from the class information alone, the way a container finds it,
    // rather than being taken from a constant.
    const IID events = atl::FindEventInterface(c.Get());
    ASSERT_EQ(events, DIID__IZEQCtlEvents);
    ComPtr<ITypeLib> library;
    ASSERT_EQ(coclass->GetContainingTypeLib(library.Receive(), nullptr), S_OK);
    EXPECT_EQ(library->GetTypeInfoCount(), 3u);
    BSTR doc = nullptr;
    ASSERT_EQ(library->GetDocumentation(-1, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Ansi(doc), "zeQ 1.0 Type Library");
    ComPtr<ITypeInfo> eventInfo;
    // The event type info is fetched from the containing library by GUID, the same route a
    // container takes after reading the coclass.
    ASSERT_EQ(library->GetTypeInfoOfGuid(events, eventInfo.Receive()), S_OK);
    ASSERT_EQ(eventInfo->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(Ansi(doc), "_IZEQCtlEvents Interface");
    FUNCDESC* identification = nullptr;
    // Function 0 of the event interface is the identification event, with two parameters and a
    // VT_I4 result.
    ASSERT_EQ(eventInfo->GetFuncDesc(0, &identification), S_OK);
    EXPECT_EQ(identification->memid, DISPID_ZEQ_IDENTIFICATION_EVENT);
    EXPECT_EQ(identification->cParams, 2);
    EXPECT_EQ(identification->elemdescFunc.tdesc.vt, VT_I4);
    eventInfo->ReleaseFuncDesc(identification);

    auto sink = atl::RecordingSink::Make(events);
    // A nonzero cookie shows that the connection point accepts a sink advised under the IID found
    // above.
    ASSERT_NE(atl::AdviseSink(c.Get(), events, sink.Get()), 0u);
}

class ZeqContainer : public ActiveControl {
protected:
    // Sends only a button-up at pixel (50, 50), which lies inside the 101 x 101 window the fixture
    // places at (10, 10). A bare release is enough for the control to fire its navigation event.
    void Release()
    {
        POINT p = Screen(50, 50);
        user::headless::MouseUp(user::MouseButton::Left, p.x, p.y);
        user::headless::Pump();
    }
};

TEST_F(ZeqContainer, FrozenEventsAreDroppedNotHeld)
{
    auto control = control_.As<IOleControl>();
    // While events are frozen, the event from a release is discarded; unfreezing and pumping must
    // not deliver it late. Only a release after the unfreeze fires exactly one navigation event.
    ASSERT_EQ(control->FreezeEvents(TRUE), S_OK);
    Release();
    EXPECT_TRUE(sink_->events.empty());
    ASSERT_EQ(control->FreezeEvents(FALSE), S_OK);
    user::headless::Pump();
    EXPECT_TRUE(sink_->events.empty());
    Release();
    EXPECT_EQ(sink_->events, std::vector<DISPID>{DISPID_ZEQ_NAVIGATION_EVENT});
}

TEST_F(ZeqContainer, AClickTellsTheSiteOfActivationAndFocus)
{
    POINT p = Screen(50, 50);
    user::headless::Click(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    // Guards the two index reads below, so a short notice list fails here instead of reading out
    // of range.
    ASSERT_GE(site_->notices.size(), 2u);
    EXPECT_EQ(site_->notices[0], "OnUIActivate");
    EXPECT_EQ(site_->notices[1], "OnFocus(1)");
    // Closing after the click must end with the site told of UI deactivation.
    control_.As<IOleObject>()->Close(OLECLOSE_NOSAVE);
    EXPECT_EQ(site_->notices.back(), "OnUIDeactivate");
}

TEST_F(ZeqContainer, ARedrawOutOfPlaceIsAViewChange)
{
    // A model is loaded so that redraw has something to draw.
    LoadGlobe();
    auto sink = atl::RecordingAdviseSink::Make();
    ASSERT_EQ(control_.As<IViewObject>()->SetAdvise(DVASPECT_CONTENT, 0, sink.Get()), S_OK);
    ASSERT_EQ(control_->redraw(), S_OK);
    // While the control is active in place its own window repaints, so the advise sink hears
    // nothing. After InPlaceDeactivate, the same redraw has to reach the container as exactly one
    // OnViewChange.
    EXPECT_EQ(sink->Count("OnViewChange"), 0u); // the window shows it
    control_.As<IOleInPlaceObject>()->InPlaceDeactivate();
    ASSERT_EQ(control_->redraw(), S_OK);
    EXPECT_EQ(sink->Count("OnViewChange"), 1u);
}

} // namespace
