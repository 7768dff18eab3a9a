// Dispatch tables beyond the test module's: parameterised properties, putref, plain member functions
// with 8-bit text, truth values and OLE colours, optional arguments with defaults, typed object
// arguments.
#include "test_objects.h"

#include <gtest/gtest.h>

#include <map>

using com::ComPtr;
using com::DispParam;
using com::Variant;

namespace {

// Declares the automation properties the dispatch table maps: an indexed Item, an object-valued
// Font with a putref setter, and an OLE_COLOR Color. kIID is the id InterfaceAndArgumentChecks
// passes to Invoke to show that it is refused there.
struct IShelf : IDispatch {
    static constexpr IID kIID = com::Guid("{8A7F0C21-1D2E-4F30-9B1A-2C3D4E5F6071}");
    using Base = IDispatch;
    virtual HRESULT get_Item(LONG index, BSTR* text) = 0;
    virtual HRESULT put_Item(LONG index, BSTR text) = 0;
    virtual HRESULT get_Font(IFontDisp** font) = 0;
    virtual HRESULT putref_Font(IFontDisp* font) = 0;
    virtual HRESULT put_Color(OLE_COLOR color) = 0;
    virtual HRESULT get_Color(OLE_COLOR* color) = 0;
};

// Implements IShelf and also offers plain members taking 8-bit text and returning non-HRESULT
// values; all four IDispatch methods forward to com::DispatchMembers with the one static Table, so
// every dispatch call goes through the declarations built there.
class Shelf final : public com::Object<IShelf> {
public:
    // IShelf
    HRESULT get_Item(LONG index, BSTR* text) override
    {
        // An index never put reads back as empty text rather than failing.
        auto it = items_.find(index);
        *text = com::BstrFromAnsi(it == items_.end() ? "" : it->second);
        return S_OK;
    }
    HRESULT put_Item(LONG index, BSTR text) override
    {
        // Negative indexes fail; through Invoke the failure reaches the caller as
        // DISP_E_EXCEPTION, as ParameterisedDefaultProperty expects.
        if (index < 0)
            return DISP_E_BADINDEX;
        items_[index] = com::AnsiFromBstr(text);
        return S_OK;
    }
    HRESULT get_Font(IFontDisp** font) override { return font_.CopyTo(font); }
    HRESULT putref_Font(IFontDisp* font) override
    {
        // A null font is accepted and stored, so a later get returns a VT_DISPATCH holding null.
        font_ = ComPtr<IFontDisp>(font);
        return S_OK;
    }
    HRESULT put_Color(OLE_COLOR color) override
    {
        color_ = color;
        return S_OK;
    }
    HRESULT get_Color(OLE_COLOR* color) override
    {
        *color = color_;
        return S_OK;
    }

    // Plain members, as an automation object of the application framework declares them.
    BOOL IsWindowVisible(const char* name)
    {
        // Keeps the converted name so tests can see the 8-bit text the table passed in.
        lastName_ = name;
        return lastName_ == "INFO";
    }
    void PaneNavigate(SHORT pane, const char* url)
    {
        lastName_ = url;
        lastPane_ = pane;
    }
    // Fixed results let the tests check that float and SHORT returns arrive as R4 and I2.
    float GetLat() { return 12.5f; }
    SHORT GetGlobeNum() { return -1; }
    double Scale(double value, double factor) { return value * factor; }

    HRESULT GetTypeInfoCount(UINT* n) override { return com::DispatchMembers<Shelf>::GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override
    {
        return com::DispatchMembers<Shelf>::GetTypeInfo(i, l, t);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // The locale argument is dropped; the ITEM lookup in ParameterisedDefaultProperty shows
        // names match without regard to case.
        return com::DispatchMembers<Shelf>::GetIDsOfNames(Table(), riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return com::DispatchMembers<Shelf>::Invoke(Table(), this, id, riid, flags, p, r, e, a);
    }

    static const com::DispatchTable<Shelf>& Table()
    {
        // Built once, on first use, by a lambda; a function-local static is initialised only once
        // even with concurrent callers.
        static const com::DispatchTable<Shelf> table = [] {
            com::DispatchTable<Shelf> t;
            // Get and put of Item share DISPID_VALUE and differ by flag; put takes its value after
            // the index. Color declares kVtOleColor, so its argument is coerced as an OLE colour
            // and its result comes back as VT_UI4. IsWindowVisible names VT_BOOL, so its BOOL
            // becomes a truth value. Scale's factor defaults to 2.0 when it is left out.
            t.PropGet(DISPID_VALUE, "Item", &IShelf::get_Item, {DispParam("index")})
                .PropPut(DISPID_VALUE, "Item", &IShelf::put_Item, {DispParam("index"), DispParam("text")})
                .PropGet(DISPID_FONT, "Font", &IShelf::get_Font)
                .PropPutRef(DISPID_FONT, "Font", &IShelf::putref_Font)
                .PropPut(5, "Color", &IShelf::put_Color, {DispParam("color", com::kVtOleColor)})
                .PropGet(5, "Color", &IShelf::get_Color, {}, com::kVtOleColor)
                .Call(10, "IsWindowVisible", &Shelf::IsWindowVisible, {DispParam("name")}, VT_BOOL)
                .Call(11, "PaneNavigate", &Shelf::PaneNavigate)
                .Call(12, "GetLat", &Shelf::GetLat)
                .Call(13, "GetGlobeNum", &Shelf::GetGlobeNum)
                .Call(14, "Scale", &Shelf::Scale, {DispParam("value"), DispParam::Optional("factor", Variant::R8(2))});
            return t;
        }();
        return table;
    }

    // Public so the tests can read what the plain members last received.
    std::string lastName_;
    SHORT lastPane_ = 0;

private:
    std::map<LONG, std::string> items_;
    ComPtr<IFontDisp> font_;
    OLE_COLOR color_ = 0;
};

class DispatchTest : public ::testing::Test {
protected:
    // shelf is declared before d, so it is constructed first and d borrows its pointer without
    // adding a reference.
    ComPtr<Shelf> shelf = comtest::Make<Shelf>();
    IDispatch* d = shelf.Get();

    HRESULT Call(DISPID id, WORD flags, std::vector<Variant> args, Variant* result = nullptr, UINT* argErr = nullptr)
    {
        // No EXCEPINFO is passed, so tests see only the HRESULT.
        return com::InvokeById(d, id, flags, std::move(args), result, nullptr, argErr);
    }
};

TEST_F(DispatchTest, ParameterisedDefaultProperty)
{
    EXPECT_EQ(Call(DISPID_VALUE, DISPATCH_PROPERTYPUT, {Variant::I4(3), Variant::Ansi("three")}), S_OK);
    Variant r;
    // The index arrives as text and is coerced to the LONG 3.
    EXPECT_EQ(Call(DISPID_VALUE, DISPATCH_PROPERTYGET, {Variant::Ansi("3")}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "BSTR:three");
    // A METHOD|PROPERTYGET call resolves to the getter, and the I2 index is widened to LONG.
    EXPECT_EQ(com::InvokeByName(d, u"ITEM", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant::I2(3)}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "BSTR:three");
    // The getter needs its index, so calling it with no arguments is a count error.
    EXPECT_EQ(Call(DISPID_VALUE, DISPATCH_PROPERTYGET, {}, &r), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(DISPID_VALUE, DISPATCH_PROPERTYPUT, {Variant::I4(-1), Variant::Ansi("x")}), DISP_E_EXCEPTION);

    // A put without the named DISPID_PROPERTYPUT takes its last argument as the value.
    VARIANT args[2];
    // DISPPARAMS hold arguments in reverse order, so rgvarg[0] is the value and rgvarg[1] the
    // index.
    args[0] = Variant::Ansi("four").Detach();
    args[1] = Variant::I4(4).Detach();
    DISPPARAMS dp{args, nullptr, 2, 0};
    EXPECT_EQ(d->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr), S_OK);
    // Detach handed the BSTR to the array, so it is freed here; the I4 in args[1] owns nothing.
    VariantClear(&args[0]);
    EXPECT_EQ(Call(DISPID_VALUE, DISPATCH_PROPERTYGET, {Variant::I4(4)}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "BSTR:four");
}

TEST_F(DispatchTest, PutRefTakesAnObjectOfTheDeclaredInterface)
{
    FONTDESC desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"Arial");
    // CY values are scaled by 10000, so this is a 10-point font.
    desc.cySize.int64 = 100000;
    ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.ReceiveVoid()), S_OK);
    EXPECT_EQ(Call(DISPID_FONT, DISPATCH_PROPERTYPUTREF, {Variant::Dispatch(font.Get())}), S_OK);
    Variant r;
    EXPECT_EQ(Call(DISPID_FONT, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    ASSERT_EQ(r.vt, VT_DISPATCH);
    // The getter may hand back another interface of the same object, so identities are compared
    // through IUnknown.
    EXPECT_EQ(com::Identity(r.pdispVal).Get(), com::Identity(font.Get()).Get());
    // PUT|PUTREF with an object picks putref; a plain put of an object does not exist.
    EXPECT_EQ(Call(DISPID_FONT, DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF, {Variant::Dispatch(font.Get())}), S_OK);
    EXPECT_EQ(Call(DISPID_FONT, DISPATCH_PROPERTYPUT, {Variant::Dispatch(font.Get())}), S_OK); // falls to putref
    // An object without IFontDisp is a type mismatch; a null object is allowed.
    EXPECT_EQ(Call(DISPID_FONT, DISPATCH_PROPERTYPUTREF, {Variant::Dispatch(d)}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Call(DISPID_FONT, DISPATCH_PROPERTYPUTREF, {Variant::Dispatch(nullptr)}), S_OK);
    EXPECT_EQ(Call(DISPID_FONT, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_DISPATCH);
    EXPECT_EQ(r.pdispVal, nullptr);
}

TEST_F(DispatchTest, OleColoursAcceptTheirBitsSignedOrUnsigned)
{
    Variant r;
    // Each put is read back, and a failed put leaves the colour unchanged, so both overflow cases
    // read 0xFF from the case before. 2147483653.0 is 2^31 + 5, the same bits as the I4 case. 2^32
    // and -2^31 - 1 fit in neither signed nor unsigned 32 bits.
    const struct {
        Variant in;
        HRESULT hr;
        ULONG stored;
    } cases[] = {
        {Variant::I4(int32_t(0x80000005)), S_OK, 0x80000005u}, // a script's negative long
        {Variant::R8(2147483653.0), S_OK, 0x80000005u},        // a script's positive number
        {Variant::Ansi("&HFF"), S_OK, 0xFFu},
        {Variant::I8(0x100000000LL), DISP_E_OVERFLOW, 0xFFu},
        {Variant::I8(-2147483649LL), DISP_E_OVERFLOW, 0xFFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(5, DISPATCH_PROPERTYPUT, {c.in}), c.hr);
        ASSERT_EQ(Call(5, DISPATCH_PROPERTYGET, {}, &r), S_OK);
        ASSERT_EQ(r.vt, VT_UI4);
        EXPECT_EQ(r.ulVal, c.stored);
    }
}

TEST_F(DispatchTest, PlainMembersTakeAnsiTextAndReturnTheirTypes)
{
    Variant r;
    // Text reaches the member as 8-bit characters; U+00E9 becomes the byte 0xE9, seen later in
    // lastName_.
    EXPECT_EQ(Call(10, DISPATCH_METHOD, {Variant::Text(u"INFO")}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "BOOL:True");
    EXPECT_EQ(Call(10, DISPATCH_METHOD, {Variant::Text(u"Caf\u00E9")}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "BOOL:False");
    EXPECT_EQ(shelf->lastName_, "Caf\xE9");
    EXPECT_EQ(Call(11, DISPATCH_METHOD, {Variant::I4(-2), Variant::Ansi("a.html")}, &r), S_OK);
    // A void member leaves the result VT_EMPTY.
    EXPECT_EQ(r.vt, VT_EMPTY);
    EXPECT_EQ(shelf->lastPane_, -2);
    // 70000 lies outside SHORT's range of -32768 to 32767.
    EXPECT_EQ(Call(11, DISPATCH_METHOD, {Variant::I4(70000), Variant::Ansi("a.html")}), DISP_E_OVERFLOW);
    EXPECT_EQ(Call(12, DISPATCH_METHOD, {}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "R4:12.5");
    EXPECT_EQ(Call(13, DISPATCH_METHOD, {}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "I2:-1");
    EXPECT_EQ(Call(13, DISPATCH_METHOD, {}, nullptr), S_OK); // no result wanted
}

TEST_F(DispatchTest, OptionalArgumentsTakeTheirDefaults)
{
    Variant r;
    // With the factor left out the default 2 applies: 3 * 2 = 6. A Missing variant does the same,
    // and an explicit 5 gives 15.
    EXPECT_EQ(Call(14, DISPATCH_METHOD, {Variant::R8(3)}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "R8:6");
    EXPECT_EQ(Call(14, DISPATCH_METHOD, {Variant::R8(3), Variant::Missing()}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "R8:6");
    EXPECT_EQ(Call(14, DISPATCH_METHOD, {Variant::R8(3), Variant::I4(5)}, &r), S_OK);
    EXPECT_EQ(comtest::Describe(r), "R8:15");
    UINT argErr = 99;
    // The first parameter is not optional. argErr indexes rgvarg, which is reversed, so 1 points
    // at the first of the two arguments.
    EXPECT_EQ(Call(14, DISPATCH_METHOD, {Variant::Missing(), Variant::I4(5)}, &r, &argErr), DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(argErr, 1u);
}

TEST_F(DispatchTest, InterfaceAndArgumentChecks)
{
    Variant r;
    // Invoke accepts only IID_NULL as riid.
    EXPECT_EQ(d->Invoke(12, IShelf::kIID, 0, DISPATCH_METHOD, nullptr, &r, nullptr, nullptr), DISP_E_UNKNOWNINTERFACE);
    // A null DISPPARAMS stands for no arguments.
    EXPECT_EQ(d->Invoke(12, IID_NULL, 0, DISPATCH_METHOD, nullptr, &r, nullptr, nullptr), S_OK); // no parameters
    UINT count = 9;
    EXPECT_EQ(d->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    // A count of 2 with no argument array is rejected before any member runs.
    DISPPARAMS broken{nullptr, nullptr, 2, 0};
    EXPECT_EQ(d->Invoke(12, IID_NULL, 0, DISPATCH_METHOD, &broken, &r, nullptr, nullptr), E_INVALIDARG);
}

} // namespace
