// The list control's property map through a property bag and a stream, and what damaged data does.
#include "llist_fixture.h"

using com::ComPtr;
using com::Variant;
using namespace llisttest;

namespace {

// An IErrorLog that keeps the property name passed to each AddError call, in call order and with
// duplicates, so a test can check exactly which bag entries Load reported as unusable.
class RecordingLog final : public com::Object<IErrorLog> {
public:
    // The constructor is private, so instances come only from here; the reference taken by
    // InnerAddRef is handed to the returned pointer through Adopt.
    static ComPtr<RecordingLog> Make()
    {
        auto* s = new RecordingLog;
        s->InnerAddRef();
        return ComPtr<RecordingLog>::Adopt(s);
    }
    // The EXCEPINFO is ignored and S_OK is always returned, so the log never turns a reported
    // entry into a failed Load.
    HRESULT AddError(LPCOLESTR name, EXCEPINFO*) override
    {
        names.push_back(name);
        return S_OK;
    }
    std::vector<std::u16string> names;

private:
    RecordingLog() = default;
};

// Each test gets its own TestMachine and a freshly written sample catalog file; path_ is both what
// Configured puts into DataFile and what ExpectConfigured expects to read back.
class LListPersistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitAccentFoldTable();
        path_ = WriteCatalogFile(machine_, "catalogs.kwd", SampleCatalogs());
    }
    // A control with every persisted property away from its start value.
    ComPtr<IOklamoLList> Configured()
    {
        ComPtr<IOklamoLList> list = NewList();
        EXPECT_EQ(list->put_Appearance(0), S_OK);
        EXPECT_EQ(list->put_BackColor(0x00102030), S_OK);
        // A colour with the top bit set: the round trip must keep all 32 bits, not a signed or
        // shortened form.
        EXPECT_EQ(list->put_ForeColor(0x80000012), S_OK);
        // BorderVisible is changed here but is not in the persisted set, so a loaded copy must
        // show the start value, which ExpectConfigured checks.
        EXPECT_EQ(list->put_BorderVisible(VARIANT_FALSE), S_OK);
        FONTDESC desc;
        // desc.lpstrName points into face's buffer, so face must stay alive until
        // OleCreateFontIndirect has returned.
        std::u16string face = u"Courier";
        desc.lpstrName = face.data();
        // cySize is a CY, scaled by 10000, so 100000 is a 10 point font.
        desc.cySize.int64 = 100000;
        desc.sWeight = 700;
        ComPtr<IFontDisp> font;
        EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.ReceiveVoid()), S_OK);
        EXPECT_EQ(list->putref_Font(font.Get()), S_OK);
        com::Bstr path = com::Bstr::FromAnsi(path_);
        // Putting DataFile also loads the file, so the configured control already lists the first
        // catalog's four entries.
        EXPECT_EQ(list->put_DataFile(path.Get()), S_OK);
        return list;
    }
    static void ExpectConfigured(IOklamoLList* list, const std::string& path)
    {
        // The outputs start at values the control should not report, so a getter that writes
        // nothing cannot pass by accident.
        SHORT appearance = 5;
        OLE_COLOR back = 0, fore = 0;
        VARIANT_BOOL border = 0;
        EXPECT_EQ(list->get_Appearance(&appearance), S_OK);
        EXPECT_EQ(appearance, 0);
        EXPECT_EQ(list->get_BackColor(&back), S_OK);
        EXPECT_EQ(back, 0x00102030u);
        EXPECT_EQ(list->get_ForeColor(&fore), S_OK);
        EXPECT_EQ(fore, 0x80000012u);
        EXPECT_EQ(list->get_BorderVisible(&border), S_OK);
        EXPECT_EQ(border, VARIANT_TRUE); // not persisted
        ComPtr<IFontDisp> font;
        ASSERT_EQ(list->get_Font(font.Receive()), S_OK);
        ASSERT_TRUE(font);
        SHORT weight = 0;
        // The weight is read through IFont because IFontDisp offers its members only through
        // IDispatch.
        EXPECT_EQ(font.As<IFont>()->get_Weight(&weight), S_OK);
        EXPECT_EQ(weight, 700);
        EXPECT_EQ(Text(Get(list, u"DataFile")), path);
        EXPECT_EQ(Long(Get(list, u"ItemCount")), 4); // the put path loaded the file
    }

    TestMachine machine_;
    std::string path_;
};

TEST_F(LListPersistTest, PropertyBagRoundTripInMapOrder)
{
    ComPtr<IOklamoLList> list = Configured();
    auto bag = com::PropertyBag::Make();
    // fClearDirty is TRUE, so a successful save must leave the control clean.
    ASSERT_EQ(list.As<IPersistPropertyBag>()->Save(bag.Get(), TRUE, TRUE), S_OK);
    // Names come back in the order they were written: the two extent entries first, then the
    // property map; BorderVisible is never written.
    EXPECT_EQ(bag->Names(), (std::vector<std::u16string>{u"_cx", u"_cy", u"Appearance", u"BackColor", u"Font",
                                                         u"ForeColor", u"DataFile"}));
    // The clean state set by the property bag save shows through IPersistStreamInit, so both save
    // paths share one dirty flag.
    EXPECT_EQ(list.As<IPersistStreamInit>()->IsDirty(), S_FALSE);

    ComPtr<IOklamoLList> copy = NewList();
    // A null error log is allowed; a good bag loads without needing one.
    ASSERT_EQ(copy.As<IPersistPropertyBag>()->Load(bag.Get(), nullptr), S_OK);
    ExpectConfigured(copy.Get(), path_);
}

TEST_F(LListPersistTest, BagValuesThatDoNotFitAreSkippedAndReported)
{
    auto bag = com::PropertyBag::Make();
    // BackColor holds text that cannot become a colour, Appearance holds a usable VT_I2, and Font
    // holds an object that is not a font.
    Variant text = Variant::Ansi("not a colour");
    Variant appearance = Variant::I2(0);
    Variant foreign = Variant::Unknown(RecordingLog::Make().Get());
    ASSERT_EQ(bag->Write(u"BackColor", &text), S_OK);
    ASSERT_EQ(bag->Write(u"Appearance", &appearance), S_OK);
    ASSERT_EQ(bag->Write(u"Font", &foreign), S_OK);
    auto log = RecordingLog::Make();
    ComPtr<IOklamoLList> list = NewList();
    // Load still returns S_OK: each unusable entry is skipped and its name logged, while the
    // usable Appearance is applied.
    ASSERT_EQ(list.As<IPersistPropertyBag>()->Load(bag.Get(), log.Get()), S_OK);
    EXPECT_EQ(log->names, (std::vector<std::u16string>{u"BackColor", u"Font"}));
    SHORT got = 1;
    OLE_COLOR back = 0, fore = 0;
    EXPECT_EQ(list->get_Appearance(&got), S_OK);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(list->get_BackColor(&back), S_OK);
    EXPECT_EQ(back, 0x80000005u); // kept
    EXPECT_EQ(list->get_ForeColor(&fore), S_OK);
    // ForeColor is absent from the bag, and a missing entry is neither logged nor changed.
    EXPECT_EQ(fore, 0x80000008u); // missing: kept
}

// Saves into a growable memory stream with fClearDirty TRUE and returns the bytes written, so two
// controls' saved forms can be compared byte for byte.
std::vector<uint8_t> SavedStream(IOklamoLList* list)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    EXPECT_EQ(com::ComPtr<IOklamoLList>(list).As<IPersistStreamInit>()->Save(stream.Get(), TRUE), S_OK);
    return com::StreamContent(stream.Get());
}

TEST_F(LListPersistTest, StreamRoundTripLeavesTrailingBytesUnread)
{
    std::vector<uint8_t> bytes = SavedStream(Configured().Get());
    std::vector<uint8_t> withTail = bytes;
    // Two extra bytes after the saved form check that Load reads only its own data.
    withTail.insert(withTail.end(), {0xDE, 0xAD});
    ComPtr<IStream> stream;
    ASSERT_EQ(com::CreateStreamOnMemory(withTail.data(), withTail.size(), stream.Receive()), S_OK);
    ComPtr<IOklamoLList> copy = NewList();
    ASSERT_EQ(copy.As<IPersistStreamInit>()->Load(stream.Get()), S_OK);
    ExpectConfigured(copy.Get(), path_);
    // Seeking by zero from the current position reports where Load stopped without moving it; that
    // must be the saved form's exact length.
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    ASSERT_EQ(stream->Seek(zero, STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at.QuadPart, bytes.size());
    // Saving the loaded copy must reproduce the original bytes, so no property changes on the way
    // through.
    EXPECT_EQ(SavedStream(copy.Get()), bytes);
}

TEST_F(LListPersistTest, BrokenStreamsFailAndChangeNothing)
{
    // Each case starts a new control and expects Load to fail with Appearance still at its start
    // value 1 and no catalogs loaded, so a broken stream applies nothing at all, not even the
    // values read before the damage.
    std::vector<uint8_t> good = SavedStream(Configured().Get());
    // Offsets into the saved form: 8 bytes of extent, then Appearance (VT_I2: 2 + 2 bytes).
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    // Copies the good form and overwrites bytes from offset at onward with the given bytes; the
    // length stays the same.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = good;
        std::copy(with.begin(), with.end(), b.begin() + long(at));
        return b;
    };
    // The DataFile text's length is its last value's first four bytes after the VARTYPE.
    size_t dataFileLength = good.size() - 4 - 2 * path_.size();
    const std::vector<std::vector<uint8_t>> cases = {
        cut(0),
        cut(7),
        cut(10),
        cut(good.size() - 1),
        patched(8, {0x77, 0x00}),                          // unknown value type
        patched(8, {uint8_t(VT_BSTR), 0x00}),              // wrong type for Appearance
        patched(dataFileLength, {0xFF, 0xFF, 0xFF, 0x7F}), // text length past the end
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ComPtr<IStream> stream;
        ASSERT_EQ(com::CreateStreamOnMemory(cases[i].data(), cases[i].size(), stream.Receive()), S_OK);
        ComPtr<IOklamoLList> list = NewList();
        // The case index is streamed into each failure so the failing case can be identified.
        EXPECT_TRUE(FAILED(list.As<IPersistStreamInit>()->Load(stream.Get()))) << i;
        SHORT appearance = 0;
        EXPECT_EQ(list->get_Appearance(&appearance), S_OK);
        EXPECT_EQ(appearance, 1) << i;
        LONG count = 1;
        EXPECT_EQ(list->get_CatalogCount(&count), S_OK);
        EXPECT_EQ(count, 0) << i;
    }
}

TEST_F(LListPersistTest, StorageHoldsTheStreamFormsBytes)
{
    ComPtr<IOklamoLList> list = Configured();
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    // fClearDirty is FALSE here, so this stream save leaves the dirty state unchanged for the
    // storage save that follows.
    ASSERT_EQ(list.As<IPersistStreamInit>()->Save(stream.Get(), FALSE), S_OK);
    ComPtr<IStorage> storage;
    ASSERT_EQ(com::CreateMemoryStorage(storage.Receive()), S_OK);
    ASSERT_EQ(list.As<IPersistStorage>()->Save(storage.Get(), FALSE), S_OK);
    // The storage must carry the control's class ID as well as the data.
    EXPECT_EQ(com::StorageClass(storage.Get()), CLSID_OklamoLList);
    ComPtr<IStream> contents;
    ASSERT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READ, 0, contents.Receive()), S_OK);
    // The storage form is the stream form placed in a stream named Contents, with nothing added.
    EXPECT_EQ(com::StreamContent(contents.Get()), com::StreamContent(stream.Get()));

    ComPtr<IOklamoLList> loaded = NewList();
    ASSERT_EQ(loaded.As<IPersistStorage>()->Load(storage.Get()), S_OK);
    ExpectConfigured(loaded.Get(), path_);
    // A storage without the stream loads nothing and says so.
    ComPtr<IStorage> empty;
    com::CreateMemoryStorage(empty.Receive());
    ComPtr<IOklamoLList> fresh = NewList();
    // The missing Contents stream is reported as STG_E_FILENOTFOUND, and the start value 1 of
    // Appearance shows that nothing was applied.
    EXPECT_EQ(fresh.As<IPersistStorage>()->Load(empty.Get()), STG_E_FILENOTFOUND);
    SHORT appearance = 0;
    fresh->get_Appearance(&appearance);
    EXPECT_EQ(appearance, 1);
}

} // namespace
