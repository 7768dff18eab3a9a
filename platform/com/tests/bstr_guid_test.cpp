/*
 * Checks the COM layer's GUID text helpers and its BSTR allocation and conversion functions. The
 * first test does several things. It parses a braced GUID at compile time with com::Guid and
 * prints it back in upper case. It round-trips the value through StringFromGUID2, CLSIDFromString
 * and StringFromCLSID, then feeds malformed strings to each parser. The other tests check three
 * BSTR rules: a byte-count prefix sits before the first character, null acts as empty text, and
 * text converts between UTF-16 and the 8-bit code page.
 */
#include "platform/com.h"

#include <gtest/gtest.h>

TEST(Guid, TextFormsRoundTripAndRejectMalformedText)
{
    constexpr GUID g = com::Guid("{6cb53b30-3bf1-11d2-af7a-0040d00029bc}");
    EXPECT_EQ(com::GuidToString(g), "{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}");
    EXPECT_EQ(g.Data1, 0x6CB53B30u);
    EXPECT_EQ(g.Data4[7], 0xBC);
    OLECHAR buf[39];
    // Thirty-eight characters plus the terminator need 39 units; with room for only 38 the call
    // writes nothing and returns 0.
    EXPECT_EQ(StringFromGUID2(g, buf, 39), 39);
    EXPECT_EQ(std::u16string(buf), u"{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}");
    EXPECT_EQ(StringFromGUID2(g, buf, 38), 0);
    CLSID back{};
    EXPECT_EQ(CLSIDFromString(buf, &back), S_OK);
    EXPECT_EQ(back, g);
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(g, &text), S_OK);
    EXPECT_EQ(std::u16string(text), std::u16string(buf));
    // StringFromCLSID allocates with the task allocator, so the text is released with
    // CoTaskMemFree.
    CoTaskMemFree(text);

    // Each string breaks one rule: no braces, a short last group, a wrong separator, a non-hex
    // digit, or no text at all.
    for (const char* bad : {"6CB53B30-3BF1-11D2-AF7A-0040D00029BC", "{6CB53B30-3BF1-11D2-AF7A-0040D00029B}",
                            "{6CB53B30+3BF1-11D2-AF7A-0040D00029BC}", "{6CB53B3G-3BF1-11D2-AF7A-0040D00029BC}", ""}) {
        GUID out{};
        EXPECT_FALSE(com::ParseGuid(bad, out)) << bad;
    }
    IID iid{};
    EXPECT_EQ(IIDFromString(u"{nonsense}", &iid), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromString(u"{6CB53B30-3BF1-11D2-AF7A-0040D00029BZ}", &back), CO_E_CLASSSTRING);
}

TEST(Bstr, IsLengthPrefixedAndNullIsTheEmptyText)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);

    const OLECHAR withNul[] = {u'a', 0, u'b'};
    BSTR s = SysAllocStringLen(withNul, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    uint32_t prefix = 0;
    // Reads the four bytes just before the pointer, where the length prefix sits; it holds the
    // byte count, 3 units times 2 bytes = 6.
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[3], 0); // terminated after the last character
    EXPECT_TRUE(SysReAllocString(&s, u"longer text"));
    EXPECT_EQ(SysStringLen(s), 11u);
    SysFreeString(s);

    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    // Three bytes hold one whole 16-bit unit, so the character length is 3 / 2 = 1.
    EXPECT_EQ(SysStringLen(odd), 1u);
    SysFreeString(odd);

    BSTR zeros = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(std::u16string_view(zeros, 4), std::u16string_view(u"\0\0\0\0", 4));
    SysFreeString(zeros);
}

TEST(Bstr, ConvertsWithTheAnsiCodePageAndNarrowsByLowByte)
{
    // The code page maps byte 0xE9 to U+00E9 and 0x80 to U+20AC, and ToAnsi maps them back.
    com::Bstr b = com::Bstr::FromAnsi("Caf\xE9 \x80");
    EXPECT_EQ(b.View(), u"Caf\u00E9 \u20AC");
    EXPECT_EQ(b.ToAnsi(), "Caf\xE9 \x80");
    EXPECT_EQ(com::Bstr(u"\u0141\u00F3d\u017A").ToAnsi(), "?\xF3"
                                                          "d?"); // characters the code page lacks
    EXPECT_EQ(com::AnsiFromBstr(nullptr), "");

    // The low-byte narrowing keeps the low 8 bits of each unit, and at most the given count.
    EXPECT_EQ(com::LowBytesFromBstr(com::Bstr(u"C:\\\u0141\u20AC.glb").Get(), 259), "C:\\A\xAC.glb");
    std::u16string longPath(300, u'x');
    EXPECT_EQ(com::LowBytesFromBstr(com::Bstr(longPath).Get(), 259).size(), 259u);
    EXPECT_EQ(com::LowBytesFromBstr(com::Bstr(u"ab\u0100cd").Get(), 259), "ab"); // a unit with low byte 0 ends it
    EXPECT_EQ(com::LowBytesFromBstr(nullptr, 259), "");
}
