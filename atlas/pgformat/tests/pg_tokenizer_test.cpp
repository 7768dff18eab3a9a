#include "pgformat/pg_tokenizer.h"

#include "pg_reference_tokenizer.h"

#include <gtest/gtest.h>

#include <string>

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

constexpr PGNumberScan N = PGNumberScan::Nothing;
constexpr PGNumberScan I = PGNumberScan::Integer;
constexpr PGNumberScan R = PGNumberScan::Real;
constexpr PGNumberScan X = PGNumberScan::NotANumber;

struct ScanCase {
    const char* text;
    PGNumberScan result;
    int intValue;
    float floatValue;
    const char* rest;
};

class PGScanNumber : public ::testing::TestWithParam<ScanCase> {};

// Test output names a case by its text.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

TEST_P(PGScanNumber, ResultValueAndRest)
{
    const ScanCase& c = GetParam();
    PGReader reader(c.text);
    int i = -99;
    float f = -99.0f;
    EXPECT_EQ(ScanPGNumber(reader, i, f), c.result) << c.text;
    if (c.result == PGNumberScan::Integer) {
        EXPECT_EQ(i, c.intValue) << c.text;
    }
    if (c.result == PGNumberScan::Real) {
        EXPECT_FLOAT_EQ(f, c.floatValue) << c.text;
    }
    EXPECT_EQ(reader.Rest(), c.rest) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PGScanNumber,
    ::testing::Values(ScanCase{"", N, 0, 0, ""},
                      ScanCase{" \t ", X, 0, 0, " \t "}, // only blanks and tabs: nothing removed
                      ScanCase{"  x", X, 0, 0, "x"},     // leading blanks go even when no number follows
                      ScanCase{"\n5", X, 0, 0, "\n5"},   // line feeds are not skipped here
                      ScanCase{"12)", I, 12, 0, ")"}, ScanCase{" \t42 ", I, 42, 0, " "},
                      ScanCase{"12.5,", R, 0, 12.5f, ","}, ScanCase{"12.", R, 0, 12.0f, ""},
                      ScanCase{".", R, 0, 0.0f, ""}, ScanCase{"0.25", R, 0, 0.25f, ""},
                      ScanCase{"1.2.3", X, 0, 0, "1.2.3"},                                 // the run stays in place
                      ScanCase{"1e5", I, 1, 0, "e5"}, ScanCase{"4294967296", I, 0, 0, ""}, // wraps without a check
                      ScanCase{"2147483648", I, -2147483647 - 1, 0, ""}));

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

TEST(PGTokenizer, PutBackGivesTheSameTokenAgain)
{
    // The rest of the text is untouched: the token comes back as it was read, with its row.
    PGReader reader("1.23456789\n x");
    PGToken real = NextPGToken(reader);
    ASSERT_EQ(real.kind, PGTokReal);
    UngetPGToken(reader, real);
    EXPECT_EQ(reader.Rest(), "\n x");
    PGToken again = NextPGToken(reader);
    EXPECT_EQ(again.kind, PGTokReal);
    EXPECT_EQ(again.floatValue, real.floatValue);
    EXPECT_EQ(reader.row, 1);
    EXPECT_EQ(NextPGToken(reader).text, "x");
    EXPECT_EQ(reader.row, 2);

    // The end and an unclosed string put nothing back.
    PGReader open("\"open");
    PGToken bad = NextPGToken(open);
    EXPECT_EQ(bad.kind, PGTokBadString);
    UngetPGToken(open, bad);
    EXPECT_EQ(NextPGToken(open).kind, PGTokEnd);
}

// The reference tokenizer that the reader is checked against writes put-back tokens as text, as
// the format describes; its rounding of reals and its blank are what the readers must match.
TEST(PGReferenceTokenizer, PutBackIsText)
{
    using namespace pgref;
    Token real;
    real.kind = TokReal;
    real.floatValue = 1234567.0f;
    Reader reader("next");
    UngetToken(reader, real);
    EXPECT_EQ(reader.Front(reader.Size()), "1.23457e+06 next"); // six significant digits
    Token t = NextToken(reader);
    EXPECT_EQ(t.kind, TokReal);
    EXPECT_FLOAT_EQ(t.floatValue, 1.23457f);

    Reader r2("rest");
    Token s;
    s.kind = TokString;
    s.text = "a b";
    UngetToken(r2, s);
    EXPECT_EQ(r2.Front(r2.Size()), "\"a b\" rest");
    Token i;
    i.kind = TokInt;
    i.intValue = -12;
    UngetToken(r2, NextToken(r2)); // the blank written behind the first stays
    EXPECT_EQ(r2.Front(r2.Size()), "\"a b\"  rest");
    Reader r3("x");
    UngetToken(r3, i);
    EXPECT_EQ(r3.Front(r3.Size()), "-12 x");
    Token end;
    UngetToken(r3, end);
    Token bad;
    bad.kind = TokBadString;
    UngetToken(r3, bad);
    EXPECT_EQ(r3.Front(r3.Size()), "-12 x");
    EXPECT_EQ(r3.row, 1);
}
