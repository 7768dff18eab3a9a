/*
 * Tests the font object made by OleCreateFontIndirect. It covers properties read through IFont and
 * IFontDisp, cloning and comparison, saving to a stream and a property bag, and how the object
 * produces a GDI font handle. Handle creation goes through hooks set with com::SetFontHandleHooks.
 * FontTest installs FakeGdi's recorders there before each test and restores the GDI hooks
 * afterwards, while some tests switch back to the real hooks to check actual fonts. The last test
 * checks OleTranslateColor on RGB values, system colour indexes and rejected values.
 */
#include "test_objects.h"

#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <climits>

using com::ComPtr;
using com::Variant;

namespace {

// A stand-in for the GDI layer's hooks: hands out numbered handles and records what was asked.
struct FakeGdi {
    // Static so the plain-function hooks can reach them; SetUp clears both before each test.
    static inline std::vector<com::FontHandleRequest> made;
    static inline std::vector<uintptr_t> destroyed;
    static HFONT Create(const com::FontHandleRequest& r)
    {
        made.push_back(r);
        // Handles are the 1-based count of requests, so each destroyed entry names the request it
        // came from.
        return reinterpret_cast<HFONT>(uintptr_t(made.size()));
    }
    static void Destroy(HFONT f) { destroyed.push_back(reinterpret_cast<uintptr_t>(f)); }
};

class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeGdi::made.clear();
        FakeGdi::destroyed.clear();
        com::SetFontHandleHooks({&FakeGdi::Create, &FakeGdi::Destroy});
    }
    // Restores the real hooks so the recorders do not carry into later tests.
    void TearDown() override { com::SetFontHandleHooks(com::GdiFontHandleHooks()); }

    // The control's fallback font: "MS Sans Serif", 8 points, weight 0, character set 0.
    static ComPtr<IFont> MakeDefault()
    {
        FONTDESC desc;
        desc.lpstrName = const_cast<LPOLESTR>(u"MS Sans Serif");
        // Sizes are in ten-thousandths of a point, so 80000 is 8 points.
        desc.cySize.int64 = 80000;
        ComPtr<IFont> font;
        EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFont, font.ReceiveVoid()), S_OK);
        return font;
    }
};

TEST_F(FontTest, CreatedFromADescription)
{
    ComPtr<IFont> font = MakeDefault();
    ASSERT_TRUE(font);
    com::Bstr name;
    CY size{};
    SHORT weight = -1;
    BOOL bold = TRUE;
    EXPECT_EQ(font->get_Name(name.Receive()), S_OK);
    EXPECT_EQ(name.ToAnsi(), "MS Sans Serif");
    EXPECT_EQ(font->get_Size(&size), S_OK);
    EXPECT_EQ(size.int64, 80000);
    EXPECT_EQ(font->get_Weight(&weight), S_OK);
    EXPECT_EQ(weight, 0);
    EXPECT_EQ(font->get_Bold(&bold), S_OK);
    EXPECT_FALSE(bold);
    // As yields null when the interface is missing, hence the mapping to an HRESULT.
    EXPECT_EQ(font.As<IFontDisp>() ? S_OK : E_NOINTERFACE, S_OK);
    void* none = nullptr;
    EXPECT_EQ(OleCreateFontIndirect(nullptr, IID_IFont, &none), E_INVALIDARG);
}

TEST_F(FontTest, HandleComesThroughTheHooksAndFollowsChanges)
{
    ComPtr<IFont> font = MakeDefault();
    HFONT h = nullptr;
    ASSERT_EQ(font->get_hFont(&h), S_OK);
    ASSERT_EQ(FakeGdi::made.size(), 1u);
    EXPECT_EQ(FakeGdi::made[0].face, "MS Sans Serif");
    // 8 points * 96 / 72 = 10.67 pixels, rounded to 11; the negative sign asks for character
    // height.
    EXPECT_EQ(FakeGdi::made[0].height, -11); // 8 points at 96 pixels per inch
    HFONT again = nullptr;
    font->get_hFont(&again);
    // The handle is cached, so a second get makes no new request.
    EXPECT_EQ(again, h); // kept until the description changes
    EXPECT_EQ(FakeGdi::made.size(), 1u);

    font->put_Bold(TRUE);
    // Changing a property frees the cached handle at once, here handle 1.
    EXPECT_EQ(FakeGdi::destroyed, (std::vector<uintptr_t>{1}));
    font->get_hFont(&h);
    // Bold maps to weight 700.
    EXPECT_EQ(FakeGdi::made.back().weight, 700);
    font->SetRatio(120, 2540); // 120 pixels per inch
    font->get_hFont(&h);
    // At 120 pixels per inch, 8 * 120 / 72 = 13.33, which gives -13.
    EXPECT_EQ(FakeGdi::made.back().height, -13);
    font.Reset();
    // Three handles were made, and after Reset all three have been destroyed.
    EXPECT_EQ(FakeGdi::destroyed.size(), 3u); // the last handle goes with the object

    // With empty hooks no handle can be made, so get_hFont fails and writes null.
    com::SetFontHandleHooks({});
    ComPtr<IFont> plain = MakeDefault();
    EXPECT_EQ(plain->get_hFont(&h), E_FAIL);
    EXPECT_EQ(h, nullptr);
}

TEST_F(FontTest, PixelHeightsOfAnySizeStayInRange)
{
    // 2^31 pixels at 96 per inch is 16106127360000 in ten-thousandths of a point.
    for (LONGLONG size : {LONGLONG(16106127360000), INT64_MAX}) {
        // Each pairing of an extreme size with an extreme ratio must still give a height between
        // -16384 and -1.
        for (LONG cyLogical : {96, INT_MAX}) {
            ComPtr<IFont> font = MakeDefault();
            CY cy;
            cy.int64 = size;
            ASSERT_EQ(font->put_Size(cy), S_OK);
            ASSERT_EQ(font->SetRatio(cyLogical, 1), S_OK);
            HFONT h = nullptr;
            ASSERT_EQ(font->get_hFont(&h), S_OK);
            EXPECT_LT(FakeGdi::made.back().height, 0) << size;
            EXPECT_GE(FakeGdi::made.back().height, -16384) << size;
        }
    }

    // With the real hooks, the clamped height must yield a font the graphics layer can measure.
    com::SetFontHandleHooks(com::GdiFontHandleHooks());
    ComPtr<IFont> font = MakeDefault();
    CY cy;
    cy.int64 = 16106127360000;
    font->put_Size(cy);
    HFONT h = nullptr;
    ASSERT_EQ(font->get_hFont(&h), S_OK);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, h);
    TEXTMETRICA tm;
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    // The previous object is selected back before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST_F(FontTest, HandleIsARealFontOfTheGraphicsLayerByDefault)
{
    com::SetFontHandleHooks(com::GdiFontHandleHooks());
    ComPtr<IFont> font = MakeDefault();
    font->put_Italic(TRUE);
    HFONT h = nullptr;
    ASSERT_EQ(font->get_hFont(&h), S_OK);
    ASSERT_NE(h, nullptr);
    LOGFONTA lf;
    // GetObjectA returns the bytes written, which must be the whole LOGFONTA.
    ASSERT_EQ(GetObjectA(h, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    font.Reset(); // deletes the handle
    // Type 0 means the handle no longer names an object.
    EXPECT_EQ(GetObjectType(h), 0u);
}

TEST_F(FontTest, CloneIsIndependentAndEqualUntilChanged)
{
    ComPtr<IFont> font = MakeDefault();
    ComPtr<IFont> copy;
    ASSERT_EQ(font->Clone(copy.Receive()), S_OK);
    // Clone makes a separate object that IsEqual reports equal until one side changes; the copy's
    // italic does not reach the original.
    EXPECT_NE(com::Identity(copy.Get()).Get(), com::Identity(font.Get()).Get());
    EXPECT_EQ(font->IsEqual(copy.Get()), S_OK);
    copy->put_Italic(TRUE);
    EXPECT_EQ(font->IsEqual(copy.Get()), S_FALSE);
    BOOL italic = TRUE;
    font->get_Italic(&italic);
    EXPECT_FALSE(italic);
}

TEST_F(FontTest, PropertiesThroughIFontDisp)
{
    ComPtr<IFont> font = MakeDefault();
    ComPtr<IFontDisp> disp = font.As<IFontDisp>();
    Variant r;
    // Name lookup through IFontDisp ignores case.
    EXPECT_EQ(com::InvokeByName(disp.Get(), u"name", DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "BSTR:MS Sans Serif");
    EXPECT_EQ(com::InvokeById(disp.Get(), DISPID_FONT_SIZE, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    // 80000 / 10000 gives the 8 shown for the CY value.
    EXPECT_EQ(comtest::Describe(r), "CY:8");
    EXPECT_EQ(com::InvokeById(disp.Get(), DISPID_FONT_SIZE, DISPATCH_PROPERTYPUT, {Variant::R8(9.75)}), S_OK);
    CY size{};
    font->get_Size(&size);
    // 9.75 points is stored as 97500.
    EXPECT_EQ(size.int64, 97500);
    // The text True is coerced to a truth value, and setting bold raises the weight to 700.
    EXPECT_EQ(com::InvokeById(disp.Get(), DISPID_FONT_BOLD, DISPATCH_PROPERTYPUT, {Variant::Ansi("True")}), S_OK);
    EXPECT_EQ(com::InvokeById(disp.Get(), DISPID_FONT_BOLD, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "BOOL:True");
    SHORT weight = 0;
    font->get_Weight(&weight);
    EXPECT_EQ(weight, 700);
    // A negative size is refused, and Invoke reports it as DISP_E_EXCEPTION.
    EXPECT_EQ(com::InvokeById(disp.Get(), DISPID_FONT_SIZE, DISPATCH_PROPERTYPUT, {Variant::R8(-1)}), DISP_E_EXCEPTION);
}

TEST_F(FontTest, PersistsThroughAStreamAndAPropertyBag)
{
    ComPtr<IFont> font = MakeDefault();
    font->put_Underline(TRUE);
    font->put_Charset(2);
    ComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.Receive()), S_OK);
    ASSERT_EQ(com::WriteVariant(s.Get(), Variant::Dispatch(font.As<IFontDisp>().Get())), S_OK);
    LARGE_INTEGER zero{};
    // Rewinds so ReadVariant starts at the saved font.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    Variant back;
    ASSERT_EQ(com::ReadVariant(s.Get(), &back), S_OK);
    ASSERT_EQ(back.vt, VT_DISPATCH);
    ComPtr<IFont> loaded = ComPtr<IUnknown>(back.punkVal).As<IFont>();
    ASSERT_TRUE(loaded);
    EXPECT_NE(com::Identity(loaded.Get()).Get(), com::Identity(font.Get()).Get());
    // Reading builds a new object equal to the saved one.
    EXPECT_EQ(font->IsEqual(loaded.Get()), S_OK);

    // The bag keeps what the font was when written.
    auto bag = com::PropertyBag::Make();
    Variant v = Variant::Dispatch(font.As<IFontDisp>().Get());
    // The bag keeps the font's state at Write time, so the italic set next does not show in what
    // is read back.
    ASSERT_EQ(bag->Write(u"Font", &v), S_OK);
    font->put_Italic(TRUE);
    Variant read;
    // Bag names are matched without regard to case.
    ASSERT_EQ(bag->Read(u"font", &read, nullptr), S_OK);
    ASSERT_EQ(read.vt, VT_DISPATCH);
    ComPtr<IFont> fromBag = ComPtr<IUnknown>(read.punkVal).As<IFont>();
    BOOL italic = TRUE, underline = FALSE;
    fromBag->get_Italic(&italic);
    fromBag->get_Underline(&underline);
    EXPECT_FALSE(italic);
    EXPECT_TRUE(underline);
}

// A high byte of 0x80 selects a system colour by the index in the low bits, and 0x8000001F is
// refused. A high byte of 0x02 yields the low three bytes, and the other high bytes tried here are
// rejected.
TEST(OleColor, TranslatesRgbAndSystemColours)
{
    const struct {
        OLE_COLOR in;
        HRESULT hr;
        COLORREF out;
    } cases[] = {
        {RGB(1, 2, 3), S_OK, RGB(1, 2, 3)},     {0x80000005, S_OK, RGB(255, 255, 255)}, // COLOR_WINDOW
        {0x80000008, S_OK, RGB(0, 0, 0)},                                               // COLOR_WINDOWTEXT
        {0x8000000D, S_OK, RGB(0, 0, 128)},                                             // COLOR_HIGHLIGHT
        {0x8000000E, S_OK, RGB(255, 255, 255)},                                         // COLOR_HIGHLIGHTTEXT
        {0x8000001F, E_INVALIDARG, 0},          {0x02112233, S_OK, 0x112233},
        {0x01000002, E_INVALIDARG, 0},          {0x40000000, E_INVALIDARG, 0},
    };
    for (const auto& c : cases) {
        // The output is preset so that a value a call leaves unwritten cannot pass for its result.
        COLORREF out = 0xDEADBEEF;
        EXPECT_EQ(OleTranslateColor(c.in, nullptr, &out), c.hr) << std::hex << c.in;
        if (c.hr == S_OK) {
            EXPECT_EQ(out, c.out) << std::hex << c.in;
        }
    }
    // Every system colour index comes from the window layer's table.
    for (int index = 0; index <= COLOR_INFOBK; ++index) {
        COLORREF out = 0xDEADBEEF;
        EXPECT_EQ(OleTranslateColor(0x80000000u | OLE_COLOR(index), nullptr, &out), S_OK);
        EXPECT_EQ(out, GetSysColor(index)) << index;
    }
}

} // namespace
