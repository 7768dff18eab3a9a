// The list control's members as a script host reaches them: loading data files, catalogs, entries,
// selection, the stock property protocol, safety options and events.
#include "llist_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <map>

using com::ComPtr;
using com::Variant;
using namespace llisttest;

namespace {

// Each test starts with a fresh control and no data file; the sample catalog file is written first
// so Load can put its path.
class LListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitAccentFoldTable();
        path_ = WriteCatalogFile(machine_, "catalogs.kwd", SampleCatalogs());
        list_ = NewList();
        ASSERT_TRUE(list_);
    }
    // DataFile is put through IDispatch as narrow text, the way a script sends it; the ASSERT
    // inside this helper ends only the helper, not the calling test.
    void Load(const std::string& path) { ASSERT_EQ(Put(list_.Get(), u"DataFile", Variant::Ansi(path)), S_OK); }
    // A static_cast from the interface to the implementing class gives access to the test hooks
    // SetFullRows and SetSelection, which no interface offers.
    oklamo::COklamoLList* Control() { return static_cast<oklamo::COklamoLList*>(list_.Get()); }

    TestMachine machine_;
    std::string path_;
    ComPtr<IOklamoLList> list_;
};

TEST_F(LListTest, LoadsCatalogNamesAndTheFirstCatalogsEntries)
{
    Load(path_);
    EXPECT_EQ(Text(Get(list_.Get(), u"DataFile")), path_);
    // Catalogs joins the names with a bar after each one, the last included; CurCatalog 0 and
    // ItemCount 4 show that loading opens the first catalog.
    EXPECT_EQ(Text(Get(list_.Get(), u"Catalogs")), "Cities|Mountains|Rivers|");
    EXPECT_EQ(Long(Get(list_.Get(), u"CatalogCount")), 3);
    EXPECT_EQ(Long(Get(list_.Get(), u"CurCatalog")), 0);
    EXPECT_EQ(Long(Get(list_.Get(), u"ItemCount")), 4);
    // Loading selects nothing: SelectedItem is -1 until a selection is made.
    EXPECT_EQ(Long(Get(list_.Get(), u"SelectedItem")), -1);

    // Index arguments arrive as scripts send them: text for numbers as well.
    struct Case {
        const char16_t* member;
        Variant index;
        std::string text;
        LONG value;
    };
    // Out-of-range indexes give empty text or 0 rather than an error; for example, ItemData2 of
    // entry 1 is 0 because that entry holds two values, while entry 3 holds 42 in its third.
    const Case cases[] = {
        {u"CatalogType", Variant::I4(2), "Rivers", 0}, {u"CatalogType", Variant::Ansi("1"), "Mountains", 0},
        {u"CatalogType", Variant::I4(-1), "", 0},      {u"CatalogType", Variant::I4(3), "", 0},
        {u"ItemText", Variant::I4(0), "\xC1vila", 0},  {u"ItemText", Variant::I2(2), "K\xF6ln", 0},
        {u"ItemText", Variant::I4(4), "", 0},          {u"ItemData0", Variant::I4(1), "", 20},
        {u"ItemData1", Variant::I4(1), "", 21},        {u"ItemData2", Variant::I4(1), "", 0}, // two values only
        {u"ItemData2", Variant::Ansi("3"), "", 42},    {u"ItemData0", Variant::I4(-1), "", 0},
        {u"ItemData0", Variant::I4(4), "", 0},
    };
    for (const Case& c : cases) {
        Variant r = Get(list_.Get(), c.member, {c.index});
        // The returned type decides the comparison: text members are checked against text, the
        // others against value; the first eight characters of the member name label a failure.
        if (r.vt == VT_BSTR)
            EXPECT_EQ(Text(r), c.text) << std::string(c.member, c.member + 8);
        else
            EXPECT_EQ(Long(r), c.value) << std::string(c.member, c.member + 8);
    }
}

TEST_F(LListTest, CatalogChoiceResetsTheListAndIgnoresBadIndexes)
{
    Load(path_);
    ASSERT_EQ(list_->put_SelectedItem(2), S_OK);
    // 0 is the catalog already current, so it is ignored like the out-of-range indexes, and the
    // selection of 2 survives every one of them.
    for (LONG bad : {0L, -1L, 3L, 100L}) {
        EXPECT_EQ(Put(list_.Get(), u"CurCatalog", Variant::I4(bad)), S_OK);
        EXPECT_EQ(Long(Get(list_.Get(), u"CurCatalog")), 0) << bad;
        EXPECT_EQ(Long(Get(list_.Get(), u"SelectedItem")), 2) << bad;
    }
    // A real change of catalog, sent as text, resets the selection to -1 and the top row to 0; in
    // Rivers, entry n reads "River n" and has ItemData0 n.
    EXPECT_EQ(Put(list_.Get(), u"CurCatalog", Variant::Ansi("2")), S_OK);
    EXPECT_EQ(Long(Get(list_.Get(), u"CurCatalog")), 2);
    EXPECT_EQ(Long(Get(list_.Get(), u"ItemCount")), 500);
    EXPECT_EQ(Long(Get(list_.Get(), u"SelectedItem")), -1);
    EXPECT_EQ(Long(Get(list_.Get(), u"TopItem")), 0);
    EXPECT_EQ(Text(Get(list_.Get(), u"ItemText", {Variant::I4(499)})), "River 499");
    EXPECT_EQ(Long(Get(list_.Get(), u"ItemData0", {Variant::I4(321)})), 321);
}

TEST_F(LListTest, PathsThatLoadNothingEmptyTheListAndStillSucceed)
{
    std::string folder = machine_.dataDir() + "/folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::string fifo = machine_.dataDir() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string damaged = machine_.write("damaged.kwd", std::string(4096, 'x'));
    // A missing file, a folder, a FIFO, a file of 4096 'x' bytes and an empty path all fail to
    // load but still return S_OK.
    for (const std::string& bad : {machine_.dataDir() + "/missing.kwd", folder, fifo, damaged, std::string()}) {
        // Reloading the good file and selecting entry 1 before each bad path makes the reset
        // visible: CurCatalog falls to -1 and SelectedItem to -1.
        Load(path_);
        ASSERT_EQ(list_->put_SelectedItem(1), S_OK);
        Load(bad); // a FIFO without a writer would block here if it were opened
        EXPECT_EQ(Long(Get(list_.Get(), u"ItemCount")), 0) << bad;
        EXPECT_EQ(Long(Get(list_.Get(), u"CatalogCount")), 0) << bad;
        EXPECT_EQ(Long(Get(list_.Get(), u"CurCatalog")), -1) << bad;
        EXPECT_EQ(Long(Get(list_.Get(), u"SelectedItem")), -1) << bad;
        EXPECT_EQ(Text(Get(list_.Get(), u"ItemText", {Variant::I4(0)})), "") << bad;
    }
    // A null path is kept as null.
    EXPECT_EQ(list_->put_DataFile(nullptr), S_OK);
    // got is preset to a non-null value, so the test sees that each getter really writes null.
    BSTR got = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(list_->get_DataFile(&got), S_OK);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(list_->get_Catalogs(&got), S_OK);
    EXPECT_EQ(got, nullptr);
}

TEST_F(LListTest, SelectStringFindsTheFirstEntryNotBeforeTheFoldedText)
{
    Load(path_);
    struct Case {
        std::string text;
        LONG selected;
    };
    // Entries are matched after folding accents and case, and the first entry not sorting before
    // the folded text is selected; text past every entry selects the last one.
    const Case cases[] = {
        {"avila", 0}, // accent and case folded
        {"BERL", 1},  // a prefix
        {"koln", 2},
        {"L", 3},                      // between entries: the next one
        {"zzz", 3},                    // beyond the last: the last
        {std::string(100000, 'b'), 1}, // long text: compared on its folded prefix, no overrun
    };
    // The sink checks that SelectString never fires a selection event, unlike a user selection.
    auto sink = EventSink::Make();
    Advise(list_.Get(), DIID__IOklamoLListEvents, sink.Get());
    for (const Case& c : cases) {
        ASSERT_EQ(com::InvokeByName(list_.Get(), u"SelectString", DISPATCH_METHOD, {Variant::Ansi(c.text)}), S_OK);
        EXPECT_EQ(Long(Get(list_.Get(), u"SelectedItem")), c.selected) << c.text.substr(0, 10);
    }
    // Empty text leaves the previous selection, entry 1 from the long 'b' case, in place instead
    // of choosing the first entry.
    ASSERT_EQ(com::InvokeByName(list_.Get(), u"SelectString", DISPATCH_METHOD, {Variant::Ansi("")}), S_OK);
    EXPECT_EQ(Long(Get(list_.Get(), u"SelectedItem")), 1);
    EXPECT_TRUE(sink->events.empty());
}

TEST_F(LListTest, SelectionAndTopRowPutsKeepWithinTheList)
{
    Load(path_);
    ASSERT_EQ(list_->put_CurCatalog(2), S_OK);
    auto sink = EventSink::Make();
    Advise(list_.Get(), DIID__IOklamoLListEvents, sink.Get());

    // Before the window measures its rows, one full row is assumed: a selection still shows.
    EXPECT_EQ(Put(list_.Get(), u"SelectedItem", Variant::I4(250)), S_OK);
    EXPECT_EQ(Long(Get(list_.Get(), u"SelectedItem")), 250);
    EXPECT_EQ(Long(Get(list_.Get(), u"TopItem")), 250);
    EXPECT_EQ(Put(list_.Get(), u"SelectedItem", Variant::I4(500)), S_OK); // not below the count: ignored
    EXPECT_EQ(Long(Get(list_.Get(), u"SelectedItem")), 250);
    // A negative index clears the selection to -1 rather than being ignored like 500.
    EXPECT_EQ(Put(list_.Get(), u"SelectedItem", Variant::I4(-5)), S_OK);
    EXPECT_EQ(Long(Get(list_.Get(), u"SelectedItem")), -1);

    // SetFullRows stands for a window that has measured ten full rows, without creating one.
    Control()->SetFullRows(10);
    struct Case {
        LONG put;
        LONG top;
    };
    // The top row is held between 0 and count minus full rows, 500 - 10 = 490; for example, 495
    // becomes 490 and -3 becomes 0.
    const Case cases[] = {{0, 0}, {100, 100}, {495, 490}, {499, 490}, {500, 490}, {-3, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(list_->put_TopItem(c.put), S_OK);
        EXPECT_EQ(Long(Get(list_.Get(), u"TopItem")), c.top) << c.put;
    }
    // Selecting below the full rows scrolls so the row is the last full one.
    ASSERT_EQ(list_->put_SelectedItem(30), S_OK);
    // Entry 30 as the last of ten full rows gives a top of 30 - 10 + 1 = 21; selecting 5 above the
    // top then scrolls up so that 5 is the top.
    EXPECT_EQ(Long(Get(list_.Get(), u"TopItem")), 21);
    ASSERT_EQ(list_->put_SelectedItem(5), S_OK);
    EXPECT_EQ(Long(Get(list_.Get(), u"TopItem")), 5);
    EXPECT_TRUE(sink->events.empty()); // property puts fire nothing

    // Fewer entries than full rows: the top stays 0.
    ASSERT_EQ(list_->put_CurCatalog(1), S_OK);
    // The top row is capped at the larger of 0 and count minus full rows, which is 0 for this
    // shorter catalog.
    EXPECT_EQ(list_->put_TopItem(1), S_OK);
    EXPECT_EQ(Long(Get(list_.Get(), u"TopItem")), 0);
}

// SetSelection with true stands for a selection made by the user; it fires on every call, even
// when the row does not change.
TEST_F(LListTest, UserSelectionFiresEveryTimeToTheSinkClassInfoNames)
{
    Load(path_);
    ComPtr<IProvideClassInfo2> info = list_.As<IProvideClassInfo2>();
    ASSERT_TRUE(info);
    GUID events{};
    // The sink is advised on the IID reported as the default source, which must be the interface
    // the selection events go out on.
    ASSERT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    auto sink = EventSink::Make();
    Advise(list_.Get(), events, sink.Get());
    Control()->SetSelection(1, true);
    Control()->SetSelection(1, true); // unchanged, still an event
    // 99 is past the first catalog's four entries, so the selection is held at the last one, 3,
    // and still fires.
    Control()->SetSelection(99, true);
    EXPECT_EQ(sink->events,
              (std::vector<DISPID>{DISPID_LLIST_SELCHANGE, DISPID_LLIST_SELCHANGE, DISPID_LLIST_SELCHANGE}));
    EXPECT_EQ(Long(Get(list_.Get(), u"SelectedItem")), 3);
}

TEST_F(LListTest, StockEditsAskTheContainerAtTheSecondPoint)
{
    // Puts of stock properties ask the notify sink's OnRequestEdit first and call OnChanged only
    // when the edit is allowed, so requested and changed match while the answer is S_OK.
    auto notify = NotifySink::Make();
    Advise(list_.Get(), IID_IPropertyNotifySink, notify.Get());

    // Scripts send 0x80000005 as a negative long.
    EXPECT_EQ(Put(list_.Get(), u"BackColor", Variant::I4(LONG(0x80000012u))), S_OK);
    // A negative long put is stored and returned as the same 32 unsigned bits.
    EXPECT_EQ(Get(list_.Get(), u"BackColor").ulVal, 0x80000012u);
    EXPECT_EQ(Put(list_.Get(), u"Appearance", Variant::Ansi("0")), S_OK);
    EXPECT_EQ(Put(list_.Get(), u"BorderVisible", Variant::Bool(false)), S_OK);
    EXPECT_EQ(notify->requested, (std::vector<DISPID>{DISPID_BACKCOLOR, DISPID_APPEARANCE, DISPID_BORDERVISIBLE}));
    EXPECT_EQ(notify->changed, notify->requested);
    // Allowed edits mark the control dirty.
    EXPECT_EQ(list_.As<IPersistStreamInit>()->IsDirty(), S_OK);

    // With S_FALSE as the answer, each put returns S_FALSE, the value stays as it was and
    // OnChanged is never called.
    notify->answer = S_FALSE;
    notify->changed.clear();
    EXPECT_EQ(list_->put_ForeColor(0x0000FF), S_FALSE);
    OLE_COLOR fore = 0;
    EXPECT_EQ(list_->get_ForeColor(&fore), S_OK);
    EXPECT_EQ(fore, 0x80000008u);
    EXPECT_EQ(list_->put_BorderVisible(VARIANT_TRUE), S_FALSE);
    VARIANT_BOOL border = 1;
    EXPECT_EQ(list_->get_BorderVisible(&border), S_OK);
    // BorderVisible keeps FALSE from the allowed put above; the refused TRUE changes nothing.
    EXPECT_EQ(border, VARIANT_FALSE);
    EXPECT_TRUE(notify->changed.empty());
}

TEST_F(LListTest, FontPutrefKeepsTheObjectAndPutKeepsACopy)
{
    FONTDESC desc;
    std::u16string face = u"Arial";
    desc.lpstrName = face.data();
    desc.cySize.int64 = 120000;
    ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.ReceiveVoid()), S_OK);

    // putref shares the caller's font object; get returns that same pointer.
    ASSERT_EQ(list_->putref_Font(font.Get()), S_OK);
    ComPtr<IFontDisp> got;
    ASSERT_EQ(list_->get_Font(got.Receive()), S_OK);
    EXPECT_EQ(got.Get(), font.Get());

    // put keeps a separate font that IFont::IsEqual finds equal to the original, so later changes
    // to the caller's font do not reach the control.
    ASSERT_EQ(list_->put_Font(font.Get()), S_OK);
    ASSERT_EQ(list_->get_Font(got.Receive()), S_OK);
    ASSERT_TRUE(got);
    EXPECT_NE(got.Get(), font.Get());
    EXPECT_EQ(got.As<IFont>()->IsEqual(font.As<IFont>().Get()), S_OK);

    // A null put removes the font, and get then returns null.
    ASSERT_EQ(list_->put_Font(nullptr), S_OK);
    ASSERT_EQ(list_->get_Font(got.Receive()), S_OK);
    EXPECT_FALSE(got);
}

TEST_F(LListTest, SafetyOptionsAreOneSetForEveryInterfaceTheObjectHas)
{
    ComPtr<IObjectSafety> safety = list_.As<IObjectSafety>();
    ASSERT_TRUE(safety);
    struct Case {
        IID iid;
        DWORD mask;
        DWORD options;
        HRESULT result;
        DWORD enabledAfter;
    };
    // The enabled options are one set for all interfaces, updated as (enabled & ~mask) | (options
    // & mask): after 1, (1 & ~2) | (2 & 2) = 3, then (3 & ~1) | 0 = 2. A mask or options outside
    // the supported bits 3 fail with E_FAIL, and an interface the object lacks gives
    // E_NOINTERFACE, both leaving the set unchanged.
    const Case cases[] = {
        {IID_IDispatch, 3, 1, S_OK, 1},   {IID_IPersistPropertyBag, 2, 2, S_OK, 3},   // one set for all interfaces
        {IID_IDispatch, 1, 0, S_OK, 2},   {IID_IDispatch, 4, 0, E_FAIL, 2},           // bits beyond the supported ones
        {IID_IDispatch, 1, 8, E_FAIL, 2}, {IID_IPropertyBag, 1, 1, E_NOINTERFACE, 2}, // not an interface of the object
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(c.iid, c.mask, c.options), c.result) << c.mask << c.options;
        DWORD supported = 0, enabled = 0;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(IOklamoLList::kIID, &supported, &enabled), S_OK);
        EXPECT_EQ(supported, 3u);
        EXPECT_EQ(enabled, c.enabledAfter);
    }
    // Only the result is checked here; the outputs start at 7 so a getter that writes into them is
    // not mistaken for 0.
    DWORD supported = 7, enabled = 7;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IPropertyBag, &supported, &enabled), E_NOINTERFACE);
}

TEST_F(LListTest, PropertyPagesAreTheStockColourAndFontPages)
{
    CAUUID pages;
    ASSERT_EQ(list_.As<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_EQ(pages.pElems[0], CLSID_StockColorPage);
    EXPECT_EQ(pages.pElems[1], CLSID_StockFontPage);
    // The page array is task memory owned by the caller and must be freed here.
    CoTaskMemFree(pages.pElems);
}

TEST_F(LListTest, AnswersEveryInterfaceOfItsMap)
{
    for (const IID& iid : {IOklamoLList::kIID,
                           IID_IDispatch,
                           IID_IViewObjectEx,
                           IID_IViewObject2,
                           IID_IViewObject,
                           IID_IOleInPlaceObjectWindowless,
                           IID_IOleInPlaceObject,
                           IID_IOleWindow,
                           IID_IOleInPlaceActiveObject,
                           IID_IOleControl,
                           IID_IOleObject,
                           IID_IPersistStreamInit,
                           IPersist::kIID,
                           IID_IConnectionPointContainer,
                           IID_ISpecifyPropertyPages,
                           IID_IQuickActivate,
                           IID_IPersistStorage,
                           IID_IDataObject,
                           IID_IProvideClassInfo,
                           IID_IProvideClassInfo2,
                           IID_IPersistPropertyBag,
                           IID_IObjectSafety}) {
        ComPtr<IUnknown> p;
        EXPECT_EQ(list_->QueryInterface(iid, p.ReceiveVoid()), S_OK);
    }
    // The data object answers queries but serves no formats, and the view status reports no flags.
    EXPECT_EQ(list_.As<IDataObject>()->QueryGetData(nullptr), E_NOTIMPL);
    DWORD status = 7;
    EXPECT_EQ(list_.As<IViewObjectEx>()->GetViewStatus(&status), S_OK);
    EXPECT_EQ(status, 0u);
    // Without a window there is nothing to draw into or give out.
    HWND hwnd = reinterpret_cast<HWND>(1);
    EXPECT_EQ(list_.As<IOleWindow>()->GetWindow(&hwnd), E_FAIL);
    EXPECT_EQ(hwnd, nullptr);
}

} // namespace

namespace {

TEST(LListDamagedFiles, ACatalogCountPastTheEntriesListsTheEntriesThere)
{
    InitAccentFoldTable();
    TestMachine machine;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kwdwriter::BuildCatalogFile(SampleCatalogs(), bytes));
    // The header's count of catalogs (bytes 12 to 15) claims far more than the file holds.
    const uint8_t claimed[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    std::copy(std::begin(claimed), std::end(claimed), bytes.begin() + 12);
    std::string path = machine.write("claims.kwd", std::string(bytes.begin(), bytes.end()));
    ComPtr<IOklamoLList> list = NewList();
    // Loading stops at the catalogs the file really holds instead of the count claimed in the
    // header, and their entries load as usual.
    ASSERT_EQ(Put(list.Get(), u"DataFile", Variant::Ansi(path)), S_OK);
    EXPECT_EQ(Text(Get(list.Get(), u"Catalogs")), "Cities|Mountains|Rivers|");
    EXPECT_EQ(Text(Get(list.Get(), u"CatalogType", {Variant::I4(1)})), "Mountains");
    EXPECT_EQ(Text(Get(list.Get(), u"ItemText", {Variant::I4(1)})), "Berlin");
}

TEST(LListLongTexts, NamesAndEntriesAreCutToTheirCapacities)
{
    InitAccentFoldTable();
    TestMachine machine;
    std::vector<kwdwriter::Catalog> catalogs(1);
    catalogs[0].name = std::string(300, 'N');
    catalogs[0].entries = {{std::string(1000, 'e'), {7}}, {"f", {8}}};
    std::string path = WriteCatalogFile(machine, "long.kwd", catalogs);
    ComPtr<IOklamoLList> list = NewList();
    ASSERT_EQ(Put(list.Get(), u"DataFile", Variant::Ansi(path)), S_OK);
    // A 300 character name is cut to 254 characters, both in CatalogType and in the bar-joined
    // Catalogs.
    EXPECT_EQ(Text(Get(list.Get(), u"CatalogType", {Variant::I4(0)})), std::string(254, 'N'));
    EXPECT_EQ(Text(Get(list.Get(), u"Catalogs")), std::string(254, 'N') + "|");
    // An entry is cut to the same 254 characters, while its numbers are kept.
    EXPECT_EQ(Text(Get(list.Get(), u"ItemText", {Variant::I4(0)})), std::string(254, 'e'));
    EXPECT_EQ(Long(Get(list.Get(), u"ItemData0", {Variant::I4(0)})), 7);
    // The 2000 'e' text sorts after the 254 'e' entry, so the next entry, "f", is chosen.
    ASSERT_EQ(list->SelectString(com::Bstr::FromAnsi(std::string(2000, 'e')).Get()), S_OK);
    EXPECT_EQ(Long(Get(list.Get(), u"SelectedItem")), 1); // longer than the entry: sorts after it
}

} // namespace

namespace {

// A container's site answering ambient properties from a table.
class AmbientSite final : public com::Object<IOleClientSite, IDispatch> {
public:
    // The constructor is private, so instances come only from here; the reference taken by
    // InnerAddRef is handed to the returned pointer through Adopt.
    static ComPtr<AmbientSite> Make()
    {
        auto* s = new AmbientSite;
        s->InnerAddRef();
        return ComPtr<AmbientSite>::Adopt(s);
    }
    HRESULT SaveObject() override { return S_OK; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    // The site has no container object to give, so it answers E_NOINTERFACE.
    HRESULT GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
    // No type information is offered: the control can reach ambients only by DISPID through
    // Invoke.
    HRESULT GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Only property gets for DISPIDs in the table succeed, copied into result; everything else is
    // DISP_E_MEMBERNOTFOUND, as for an ambient the container does not supply.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        auto it = ambients.find(id);
        if (it == ambients.end() || !(flags & DISPATCH_PROPERTYGET) || !result)
            return DISP_E_MEMBERNOTFOUND;
        return VariantCopy(result, &it->second);
    }
    // Ambients must be filled before SetClientSite, because the control reads them when the site
    // is set.
    std::map<DISPID, Variant> ambients;

private:
    AmbientSite() = default;
};

// The size is a CY in ten-thousandths of a point, so 120000 is 12 points; name keeps the face text
// alive while desc points into it.
ComPtr<IFontDisp> MakeFont(const char16_t* face, LONGLONG tenThousandthPoints)
{
    std::u16string name = face;
    FONTDESC desc;
    desc.lpstrName = name.data();
    desc.cySize.int64 = tenThousandthPoints;
    ComPtr<IFontDisp> font;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.ReceiveVoid()), S_OK);
    return font;
}

std::u16string FaceOf(IOklamoLList* list)
{
    ComPtr<IFontDisp> font;
    EXPECT_EQ(list->get_Font(font.Receive()), S_OK);
    if (!font)
        return u"<none>";
    com::Bstr name;
    EXPECT_EQ(font.As<IFont>()->get_Name(name.Receive()), S_OK);
    return std::u16string(name.Get(), name.Length());
}

TEST(LListAmbients, TheSiteSuppliesFontAppearanceAndColours)
{
    ComPtr<IFontDisp> ambientFont = MakeFont(u"Arial", 120000);
    auto site = AmbientSite::Make();
    site->ambients[DISPID_AMBIENT_FONT] = Variant::Dispatch(ambientFont.Get());
    site->ambients[DISPID_AMBIENT_APPEARANCE] = Variant::I4(0);
    // The ambient colour arrives as a negative long and is stored as the same unsigned bits,
    // 0x8000000F.
    site->ambients[DISPID_AMBIENT_BACKCOLOR] = Variant::I4(LONG(0x8000000F)); // as scripts send it
    site->ambients[DISPID_AMBIENT_FORECOLOR] = Variant::I4(0x00112233);
    ComPtr<IOklamoLList> list = NewList();
    ComPtr<IOleObject> ole = list.As<IOleObject>();
    ASSERT_TRUE(ole);
    DWORD misc = 0;
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    EXPECT_EQ(misc, 131473u);
    ASSERT_EQ(ole->SetClientSite(site.Get()), S_OK);

    ComPtr<IFontDisp> font;
    ASSERT_EQ(list->get_Font(font.Receive()), S_OK);
    ASSERT_TRUE(font);
    // The control keeps its own copy of the ambient font, not the site's object, yet with the same
    // face.
    EXPECT_NE(font.Get(), ambientFont.Get()); // a copy the control owns
    EXPECT_EQ(FaceOf(list.Get()), u"Arial");
    SHORT appearance = 1;
    OLE_COLOR back = 0, fore = 0;
    list->get_Appearance(&appearance);
    list->get_BackColor(&back);
    list->get_ForeColor(&fore);
    EXPECT_EQ(appearance, 0);
    EXPECT_EQ(back, 0x8000000Fu);
    EXPECT_EQ(fore, 0x00112233u);

    // Saved values load over the ambients afterwards.
    auto bag = com::PropertyBag::Make();
    Variant saved = Variant::UI4(0x00ABCDEF);
    ASSERT_EQ(bag->Write(u"BackColor", &saved), S_OK);
    // A property bag loaded after the site is set overrides the ambient colour, so saved values
    // win over ambients.
    ASSERT_EQ(list.As<IPersistPropertyBag>()->Load(bag.Get(), nullptr), S_OK);
    list->get_BackColor(&back);
    EXPECT_EQ(back, 0x00ABCDEFu);
    // Clearing the site releases it before the test ends.
    ASSERT_EQ(ole->SetClientSite(nullptr), S_OK);
}

TEST(LListAmbients, WithoutAmbientsTheStartValuesStayAndAFontIsMade)
{
    auto site = AmbientSite::Make();
    ComPtr<IOklamoLList> list = NewList();
    ASSERT_EQ(list.As<IOleObject>()->SetClientSite(site.Get()), S_OK);
    // Without an ambient font the control makes its own font; the colours stay at their start
    // values.
    EXPECT_EQ(FaceOf(list.Get()), u"MS Sans Serif");
    OLE_COLOR back = 0;
    list->get_BackColor(&back);
    EXPECT_EQ(back, 0x80000005u);

    // A font the control already has is kept.
    ComPtr<IOklamoLList> other = NewList();
    ASSERT_EQ(other->putref_Font(MakeFont(u"Courier", 100000).Get()), S_OK);
    site->ambients[DISPID_AMBIENT_FONT] = Variant::Dispatch(MakeFont(u"Arial", 120000).Get());
    // A font the control already holds is not replaced by the ambient font when the site is set.
    ASSERT_EQ(other.As<IOleObject>()->SetClientSite(site.Get()), S_OK);
    EXPECT_EQ(FaceOf(other.Get()), u"Courier");
    ASSERT_EQ(list.As<IOleObject>()->SetClientSite(nullptr), S_OK);
    ASSERT_EQ(other.As<IOleObject>()->SetClientSite(nullptr), S_OK);
}

} // namespace
