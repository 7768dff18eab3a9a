#include "pgformat/pg_tokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Rest(const PGReader& r)
{
    return r.Front(r.Size());
}

} // namespace

TEST(PGTokenizer, CharacterClasses)
{
    const std::string punct = "(){}[]`\\\"',;.!*/-+=|?<>~";
    int count = 0;
    for (int c = 0; c < 256; ++c) {
        bool expected = punct.find(static_cast<char>(c)) != std::string::npos && c != 0;
        EXPECT_EQ(IsPGPunct(static_cast<unsigned char>(c)), expected) << c;
        count += IsPGPunct(static_cast<unsigned char>(c));
    }
    EXPECT_EQ(count, 24);
    EXPECT_TRUE(IsPGWhitespace('\r'));
    EXPECT_FALSE(IsPGWhitespace('\v'));
    EXPECT_FALSE(IsPGWhitespace('\f'));
    EXPECT_FALSE(IsPGWhitespace(0xA0)); // bytes above 127 are ordinary characters
    EXPECT_FALSE(IsPGPunct(0xA8));
}

struct ScanCase {
    const char* text;
    int result;
    int intValue;
    float floatValue;
    const char* rest;
};

class PGScanNumber : public ::testing::TestWithParam<ScanCase> {};

TEST_P(PGScanNumber, ResultValueAndRest)
{
    const ScanCase& c = GetParam();
    PGReader reader(c.text);
    int i = -99;
    float f = -99.0f;
    EXPECT_EQ(ScanPGNumber(reader, i, f), c.result) << c.text;
    if (c.result == 3) {
        EXPECT_EQ(i, c.intValue) << c.text;
    }
    if (c.result == 4) {
        EXPECT_FLOAT_EQ(f, c.floatValue) << c.text;
    }
    EXPECT_EQ(Rest(reader), c.rest) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, PGScanNumber, ::testing::Values(
    ScanCase{"", 0, 0, 0, ""},
    ScanCase{" \t ", 6, 0, 0, " \t "},          // only blanks and tabs: nothing removed
    ScanCase{"  x", 6, 0, 0, "x"},               // leading blanks go even when no number follows
    ScanCase{"\n5", 6, 0, 0, "\n5"},             // line feeds are not skipped here
    ScanCase{"12)", 3, 12, 0, ")"},
    ScanCase{" \t42 ", 3, 42, 0, " "},
    ScanCase{"12.5,", 4, 0, 12.5f, ","},
    ScanCase{"12.", 4, 0, 12.0f, ""},
    ScanCase{".", 4, 0, 0.0f, ""},
    ScanCase{"0.25", 4, 0, 0.25f, ""},
    ScanCase{"1.2.3", 6, 0, 0, "1.2.3"},         // the run stays in place
    ScanCase{"1e5", 3, 1, 0, "e5"},
    ScanCase{"4294967296", 3, 0, 0, ""},         // wraps without a check
    ScanCase{"2147483648", 3, -2147483647 - 1, 0, ""}));

TEST(PGTokenizer, TokenStream)
{
    PGReader reader("  A(x=-5,y=\"s t\",z=-w) // comment\n 3.5 \"open");
    auto next = [&] { return NextPGToken(reader); };
    PGToken t = next();
    EXPECT_EQ(t.kind, PGTokIdent);
    EXPECT_EQ(t.text, "A");
    EXPECT_EQ(next().punct, '(');
    EXPECT_EQ(next().text, "x");
    EXPECT_EQ(next().punct, '=');
    t = next();
    EXPECT_EQ(t.kind, PGTokInt);
    EXPECT_EQ(t.intValue, -5);
    EXPECT_EQ(next().punct, ',');
    next();
    next();
    t = next();
    EXPECT_EQ(t.kind, PGTokString);
    EXPECT_EQ(t.text, "s t");
    next();
    next();
    next();
    t = next(); // a minus without a number is punctuation
    EXPECT_EQ(t.kind, PGTokPunct);
    EXPECT_EQ(t.punct, '-');
    EXPECT_EQ(next().text, "w");
    EXPECT_EQ(next().punct, ')');
    EXPECT_EQ(reader.row, 1);
    t = next();
    EXPECT_EQ(t.kind, PGTokReal);
    EXPECT_FLOAT_EQ(t.floatValue, 3.5f);
    EXPECT_EQ(reader.row, 2);
    EXPECT_EQ(next().kind, PGTokBadString);
    EXPECT_EQ(next().kind, PGTokEnd);
    EXPECT_EQ(next().kind, PGTokEnd);
}

TEST(PGTokenizer, IdentifiersStopAtWhitespaceAndPunctuation)
{
    PGReader reader("\xE9t\xE9_1\tabc;x\x01y");
    EXPECT_EQ(NextPGToken(reader).text, "\xE9t\xE9_1");
    EXPECT_EQ(NextPGToken(reader).text, "abc");
    EXPECT_EQ(NextPGToken(reader).punct, ';');
    EXPECT_EQ(NextPGToken(reader).text, "x\x01y");
}

TEST(PGTokenizer, PutBackIsText)
{
    PGToken real;
    real.kind = PGTokReal;
    real.floatValue = 1234567.0f;
    PGReader reader("next");
    UngetPGToken(reader, real);
    EXPECT_EQ(Rest(reader), "1.23457e+06 next"); // six significant digits
    PGToken t = NextPGToken(reader);
    EXPECT_EQ(t.kind, PGTokReal);
    EXPECT_FLOAT_EQ(t.floatValue, 1.23457f);

    PGReader r2("rest");
    PGToken s;
    s.kind = PGTokString;
    s.text = "a b";
    UngetPGToken(r2, s);
    EXPECT_EQ(Rest(r2), "\"a b\" rest");
    PGToken i;
    i.kind = PGTokInt;
    i.intValue = -12;
    UngetPGToken(r2, NextPGToken(r2)); // the blank written behind the first stays
    EXPECT_EQ(Rest(r2), "\"a b\"  rest");
    PGReader r3("x");
    UngetPGToken(r3, i);
    EXPECT_EQ(Rest(r3), "-12 x");
    PGToken end;
    UngetPGToken(r3, end);
    PGToken bad;
    bad.kind = PGTokBadString;
    UngetPGToken(r3, bad);
    EXPECT_EQ(Rest(r3), "-12 x");
    EXPECT_EQ(r3.row, 1);
}
