/*
 * Checks VariantChangeType against a table of conversions, then by-reference reading, then
 * ownership of references and strings. Each table row is converted into a fresh Variant and
 * compared through comtest::Describe, which renders a value as its type and text, such as
 * "I4:-12". A failed row must leave the output VT_EMPTY. The by-reference test builds a raw
 * VARIANT that points at a BSTR and checks that VariantCopyInd makes a string of its own. The last
 * test counts a sink's references while Variants are copied and moved, and converts values in
 * place.
 */
#include "test_objects.h"

#include <gtest/gtest.h>

#include <cmath>

using com::Variant;

namespace {

// One row of the table. A row whose expected HRESULT fails keeps an empty result, which is never
// compared.
struct Coercion {
    Variant from;
    VARTYPE to;
    HRESULT expected;
    std::string result; // comtest::Describe of the converted value
    // Passed as VariantChangeType's flags. VARIANT_ALPHABOOL turns true into "True" instead of
    // "-1".
    USHORT flags = 0;
};

TEST(Variant, CoercionTable)
{
    // Some rules follow from the rows. Currency is scaled by 10000, so Cy(15000) reads 1.5 and
    // Cy(-10001) reads -1.0001. Halves go to the even neighbour: Cy(25000) gives 2 and Cy(35000)
    // gives 4, just as R8(2.5) gives 2 and R8(3.5) gives 4. R4(0.1f) widens to the float's exact
    // value, 0.100000001490116, not 0.1. For hex texts, &HFF gives 255 and &HFFFF gives -1.
    const std::vector<Coercion> table = {
        // integers of each width, with overflow
        {Variant::I4(32767), VT_I2, S_OK, "I2:32767"},
        {Variant::I4(32768), VT_I2, DISP_E_OVERFLOW, ""},
        {Variant::I4(-1), VT_UI4, DISP_E_OVERFLOW, ""},
        {Variant::I4(-1), VT_UI1, DISP_E_OVERFLOW, ""},
        {Variant::I8(4294967295LL), VT_UI4, S_OK, "UI4:4294967295"},
        {Variant::UI4(4000000000u), VT_I4, DISP_E_OVERFLOW, ""},
        // doubles round half to even
        {Variant::R8(2.5), VT_I4, S_OK, "I4:2"},
        {Variant::R8(3.5), VT_I4, S_OK, "I4:4"},
        {Variant::R8(-2.5), VT_I4, S_OK, "I4:-2"},
        {Variant::R8(2.4999), VT_I2, S_OK, "I2:2"},
        {Variant::R8(NAN), VT_I4, DISP_E_OVERFLOW, ""},
        {Variant::R8(1e300), VT_R4, DISP_E_OVERFLOW, ""},
        {Variant::R4(0.1f), VT_R8, S_OK, "R8:0.100000001490116"},
        // truth values are -1 and 0
        {Variant::Bool(true), VT_I4, S_OK, "I4:-1"},
        {Variant::I4(7), VT_BOOL, S_OK, "BOOL:True"},
        {Variant::R8(0), VT_BOOL, S_OK, "BOOL:False"},
        {Variant::Bool(true), VT_BSTR, S_OK, "BSTR:-1"},
        {Variant::Bool(true), VT_BSTR, S_OK, "BSTR:True", VARIANT_ALPHABOOL},
        {Variant::Ansi(" TRUE "), VT_BOOL, S_OK, "BOOL:True"},
        {Variant::Ansi("0"), VT_BOOL, S_OK, "BOOL:False"},
        {Variant::Ansi("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
        // texts are decimal numbers in the C locale, or &H hex
        {Variant::Ansi("  -12 "), VT_I4, S_OK, "I4:-12"},
        {Variant::Ansi("4.5"), VT_I4, S_OK, "I4:4"},
        {Variant::Ansi("1e3"), VT_I2, S_OK, "I2:1000"},
        {Variant::Ansi("1,5"), VT_R8, DISP_E_TYPEMISMATCH, ""},
        {Variant::Ansi(""), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {Variant::Ansi("&HFF"), VT_I4, S_OK, "I4:255"},
        {Variant::Ansi("&HFFFF"), VT_I4, S_OK, "I4:-1"},
        {Variant::Ansi("&H80000005"), VT_I4, S_OK, "I4:-2147483643"},
        {Variant::Ansi("99999999999"), VT_I4, DISP_E_OVERFLOW, ""},
        // numbers to text
        {Variant::R8(1.5), VT_BSTR, S_OK, "BSTR:1.5"},
        {Variant::R8(0.1), VT_BSTR, S_OK, "BSTR:0.1"},
        {Variant::R8(1e20), VT_BSTR, S_OK, "BSTR:1E+20"},
        {Variant::R8(-0.0), VT_BSTR, S_OK, "BSTR:0"},
        {Variant::R4(1.1f), VT_BSTR, S_OK, "BSTR:1.1"},
        {Variant::I2(-3), VT_BSTR, S_OK, "BSTR:-3"},
        {Variant::Cy(15000), VT_BSTR, S_OK, "BSTR:1.5"},
        {Variant::Cy(-10001), VT_BSTR, S_OK, "BSTR:-1.0001"},
        // currency: the font object's point size
        {Variant::R8(8.25), VT_CY, S_OK, "CY:8.25"},
        {Variant::Cy(25000), VT_I4, S_OK, "I4:2"},
        {Variant::Cy(35000), VT_I4, S_OK, "I4:4"},
        {Variant::I4(12), VT_CY, S_OK, "CY:12"},
        // empty and null
        {Variant(), VT_I4, S_OK, "I4:0"},
        {Variant(), VT_BSTR, S_OK, "BSTR:"},
        {Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, ""},
        {Variant::Error(DISP_E_PARAMNOTFOUND), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {Variant::I4(1), VT_ERROR, DISP_E_TYPEMISMATCH, ""},
        {Variant::I4(1), VT_VARIANT, S_OK, "I4:1"},
        {Variant::I4(1), VARTYPE(VT_I4 | VT_BYREF), DISP_E_BADVARTYPE, ""},
        // objects
        {Variant::Unknown(nullptr), VT_I4, DISP_E_TYPEMISMATCH, ""},
    };
    for (const Coercion& c : table) {
        // Labels any failure with the source value and the numeric target type.
        SCOPED_TRACE(comtest::Describe(c.from) + " -> " + std::to_string(c.to));
        // A fresh output for each row, so the VT_EMPTY check sees only this call's effect.
        Variant out;
        HRESULT hr = VariantChangeType(&out, &c.from, c.flags, c.to);
        EXPECT_EQ(hr, c.expected);
        // A failing conversion must write nothing into the output, leaving it VT_EMPTY.
        if (SUCCEEDED(c.expected))
            EXPECT_EQ(comtest::Describe(out), c.result);
        else
            EXPECT_EQ(out.vt, VT_EMPTY);
    }
}

TEST(Variant, ByReferenceValuesAreReadThrough)
{
    LONG l = 41;
    BSTR text = SysAllocString(u"12");
    // A raw VARIANT that nothing clears automatically. The test itself frees the string it points
    // at.
    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_BSTR | VT_BYREF;
    inner.pbstrVal = &text;
    Variant out;
    // VT_I4 | VT_BYREF pointing at l. The conversion reads 41 through the pointer and gives 41.0.
    Variant refLong = Variant::ByRef(VT_I4, &l);
    EXPECT_EQ(VariantChangeType(&out, &refLong, 0, VT_R8), S_OK);
    EXPECT_EQ(out.dblVal, 41.0);
    // Two levels of indirection: a by-reference variant whose target is itself a by-reference
    // BSTR. The text "12" is reached and parsed to 12.
    Variant refVariant = Variant::ByRef(VT_VARIANT, &inner);
    EXPECT_EQ(VariantChangeType(&out, &refVariant, 0, VT_I2), S_OK);
    EXPECT_EQ(out.iVal, 12);
    // Replaces the I2 held in out with the fully dereferenced value.
    EXPECT_EQ(VariantCopyInd(&out, &refVariant), S_OK);
    ASSERT_EQ(out.vt, VT_BSTR);
    EXPECT_NE(out.bstrVal, text); // a copy of its own
    // out owns its copy, so it is freed here, apart from text.
    out.Clear();
    SysFreeString(text);
}

TEST(Variant, CopyClearAndInPlaceChangeOwnTheirValues)
{
    std::vector<std::string> log;
    auto sink = comtest::Make<comtest::NotifySink>(&log);
    {
        // Wrapping the pointer adds a reference, and so does copying it.
        Variant a = Variant::Unknown(sink.Get());
        EXPECT_EQ(sink->RefCount(), 2u);
        Variant b(a);
        EXPECT_EQ(sink->RefCount(), 3u);
        // A move hands the reference over without adding one. At the scope's end only a and c
        // release, which brings the count back to 1.
        Variant c = std::move(b);
        EXPECT_EQ(sink->RefCount(), 3u);
    }
    EXPECT_EQ(sink->RefCount(), 1u);

    Variant v = Variant::Ansi("123");
    // Source and destination are the same Variant. The text is freed and replaced by the integer.
    EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK); // in place: the text is freed
    EXPECT_EQ(comtest::Describe(v), "I4:123");
    // 123 is nonzero, so it becomes VARIANT_TRUE.
    EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_BOOL), S_OK);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    Variant t = Variant::Ansi("x");
    EXPECT_EQ(VariantChangeType(&t, &t, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(comtest::Describe(t), "BSTR:x"); // a failed change leaves the value
}

} // namespace
