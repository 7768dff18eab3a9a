/*
 * Tests ReadPG through a wrapper that turns a thrown exception_readPG into a failed result
 * carrying its row and message. A table of malformed texts pins each error message and row.
 * Further tests cover empty texts, block shapes, value types, the nesting limit and embedded NUL
 * bytes. They also cover the parameter-list reader ReadPGParamText and PGParam's copy rules.
 */
#include "pgformat/pg_format.h"
#include "pgformat/pg_tokenizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

struct ParseResult {
    std::vector<PGObject> objects;
    bool failed = false;
    int row = 0;
    std::string message;
};

// Objects completed before an error stay in the result next to the message; every error is
// expected to leave reserved at 0.
ParseResult Parse(const std::string& text)
{
    ParseResult result;
    try {
        ReadPG(text.c_str(), result.objects);
    } catch (const exception_readPG& error) {
        result.failed = true;
        result.row = error.row;
        result.message = error.message;
        EXPECT_EQ(error.reserved, 0);
    }
    return result;
}

// `depth` blocks around one innermost object, written `B();` or as the empty block `B(){}`.
std::string Nested(int depth, const char* innermost = "B();")
{
    std::string text;
    // E.g. Nested(2) is A(){A(){B();}}, three blocks deep.
    for (int k = 0; k < depth; ++k)
        text += "A(){";
    text += innermost;
    for (int k = 0; k < depth; ++k)
        text += "}";
    return text;
}

} // namespace

struct ErrorCase {
    const char* text;
    const char* message;
    int row;
};

class PGParseErrors : public ::testing::TestWithParam<ErrorCase> {};

// Test output names a case by its text.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

TEST_P(PGParseErrors, MessageAndRow)
{
    const ErrorCase& c = GetParam();
    ParseResult r = Parse(c.text);
    ASSERT_TRUE(r.failed) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
    EXPECT_EQ(r.row, c.row) << c.text;
}

// Rows count the line feeds before the failing token. Two leading feeds and one after A(X=1); put
// the end-of-text error after B( on row 4, and the feeds after comments c1 to c3 put the stray
// brace on row 4. A(X=3D) reads integer 3, then identifier D. 5 is no identifier, so no block
// starts and the end is expected. An unclosed string is no parameter value.
INSTANTIATE_TEST_SUITE_P(
    Table, PGParseErrors,
    ::testing::Values(ErrorCase{"A(){B();}}", "Expecting EOF", 1}, ErrorCase{"5", "Expecting EOF", 1},
                      ErrorCase{"A();\n\"str\"", "Expecting EOF", 2}, ErrorCase{"A(){B();", "Expecting '}'", 1},
                      ErrorCase{"A(){B();\n\n\n", "Expecting '}'", 1}, // trailing line feeds are not counted
                      ErrorCase{"A(){B();)", "Expecting '}'", 1}, ErrorCase{"A(X=1)B();", "Expecting ';' or '{'", 1},
                      ErrorCase{"A(X=1)", "Expecting ';' or '{'", 1}, ErrorCase{"A(X=1),", "Expecting ';' or '{'", 1},
                      ErrorCase{"A(,X=1)", "Expecting ')'", 1}, ErrorCase{"A(X=1,,Y=2)", "Expecting ')'", 1},
                      ErrorCase{"A(X=1 Y=2)", "Expecting ')'", 1}, ErrorCase{"A(X=3D)", "Expecting ')'", 1},
                      ErrorCase{"A(X=1.2.3)", "Expecting ')'", 1},
                      ErrorCase{"A(X=1e5)", "Expecting ')'", 1}, // no exponents: 1, then e5
                      ErrorCase{"\n\nA(X=1);\nB(", "Expecting ')'", 4}, ErrorCase{"A X", "Expecting '('", 1},
                      ErrorCase{"A;", "Expecting '('", 1}, ErrorCase{"A(X 1)", "Expecting '='", 1},
                      ErrorCase{"A(X=.5)", "Expecting param value", 1}, // a leading point is punctuation
                      ErrorCase{"A(X=)", "Expecting param value", 1}, ErrorCase{"A(X=", "Expecting param value", 1},
                      ErrorCase{"A(X=\"open)", "Expecting param value", 1},
                      ErrorCase{"A(\n\nX=\n(", "Expecting param value", 4},
                      ErrorCase{"A(X=\"two\nlines\") x", "Expecting ';' or '{'",
                                1}, // a line feed in a string is no row
                      ErrorCase{"// c1\nA(X=1); // c2\n// c3\n}", "Expecting EOF", 4},
                      ErrorCase{"A(){\n B(){\n  C(X=1)\n }\n}", "Expecting ';' or '{'", 4}));

TEST(PGParse, EmptyTextsGiveNoBlocks)
{
    // Whitespace and comments alone reach the end without starting a block.
    for (const char* text : {"", "   ", "\r\n\t \n", "// only a comment", "// one\n\n// two\n"}) {
        ParseResult r = Parse(text);
        EXPECT_FALSE(r.failed) << text;
        EXPECT_TRUE(r.objects.empty()) << text;
    }
    std::vector<PGObject> objects;
    ReadPG(static_cast<const char*>(nullptr), objects);
    EXPECT_TRUE(objects.empty());
}

TEST(PGParse, BlockShapes)
{
    // An empty brace body, spaced or not, builds the same childless block as a semicolon.
    for (const char* text : {"A();", "A(){}", "A(){ }", "A(\n)\n{\n}\n"}) {
        ParseResult r = Parse(text);
        ASSERT_FALSE(r.failed) << text;
        ASSERT_EQ(r.objects.size(), 1u) << text;
        EXPECT_EQ(r.objects[0].name, "A");
        EXPECT_TRUE(r.objects[0].params.empty());
        EXPECT_TRUE(r.objects[0].children.empty());
    }
    // A comma before the closing parenthesis is accepted and adds no parameter.
    ParseResult trailing = Parse("A(X=1,);");
    ASSERT_FALSE(trailing.failed);
    ASSERT_EQ(trailing.objects[0].params.size(), 1u);
}

TEST(PGParse, ExampleLayoutBlock)
{
    // Identifier values such as INFO and TRUE arrive as strings, and blocks may follow each other
    // on one line.
    ParseResult r =
        Parse("WINDOW(NAME=INFO, TYPE=HTML, VISIBLE=TRUE) { position(X=10, Y=20, WIDTH=300, HEIGHT=200); }\n"
              "Second(); Third(T=\"a b\"){}");
    ASSERT_FALSE(r.failed) << r.message;
    ASSERT_EQ(r.objects.size(), 3u);
    const PGObject& w = r.objects[0];
    EXPECT_EQ(w.name, "WINDOW");
    ASSERT_EQ(w.params.size(), 3u);
    EXPECT_EQ(w.params[0].name, "NAME");
    EXPECT_EQ(w.params[0].type, PGParam::String);
    EXPECT_EQ(w.params[0].strValue, "INFO");
    EXPECT_EQ(w.params[2].strValue, "TRUE");
    ASSERT_EQ(w.children.size(), 1u);
    const PGObject& p = w.children[0];
    EXPECT_EQ(p.name, "position");
    ASSERT_EQ(p.params.size(), 4u);
    EXPECT_EQ(p.params[3].name, "HEIGHT");
    EXPECT_EQ(p.params[3].type, PGParam::Integer);
    EXPECT_EQ(p.params[3].intValue, 200);
    EXPECT_EQ(r.objects[1].name, "Second");
    EXPECT_EQ(r.objects[2].params[0].strValue, "a b");
}

TEST(PGParse, ValueTypes)
{
    // T = 4294967297 = 2^32 + 1 wraps to 1, and S negates 2147483648 in 32 bits to INT_MIN. Y has
    // blanks between the minus and the number, and W=12. is a real because of its point. Z=-.5 is
    // a number only because the minus comes first.
    ParseResult r =
        Parse("A(X=-5, Y=- 2.5, Z=-.5, W=12., V=-., U=\"http://host/x\", T=4294967297, S=-2147483648, R=abc);");
    ASSERT_FALSE(r.failed) << r.message;
    const auto& p = r.objects[0].params;
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[0].type, PGParam::Integer);
    EXPECT_EQ(p[0].intValue, -5);
    EXPECT_EQ(p[1].type, PGParam::Real);
    EXPECT_FLOAT_EQ(p[1].floatValue, -2.5f);
    EXPECT_EQ(p[2].type, PGParam::Real);
    EXPECT_FLOAT_EQ(p[2].floatValue, -0.5f);
    EXPECT_EQ(p[3].type, PGParam::Real);
    EXPECT_EQ(p[3].floatValue, 12.0f);
    EXPECT_EQ(p[4].type, PGParam::Real); // a lone point scans as 0.0
    EXPECT_EQ(p[4].floatValue, 0.0f);
    EXPECT_EQ(p[5].type, PGParam::String); // two slashes inside a string are no comment
    EXPECT_EQ(p[5].strValue, "http://host/x");
    EXPECT_EQ(p[6].intValue, 1); // wraps in 32 bits
    EXPECT_EQ(p[7].intValue, INT_MIN);
    EXPECT_EQ(p[8].type, PGParam::String);
    EXPECT_EQ(p[8].strValue, "abc");
}

TEST(PGParse, UnclosedStringWhereANameIsExpectedEndsTheText)
{
    // The unclosed string where a block name is expected consumes the rest of the text, so the
    // next token is the end and A(); is the only block.
    ParseResult r = Parse("A();\n\"never closed A();");
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.objects.size(), 1u);
}

TEST(PGParse, BlocksBeforeAnErrorStayInTheList)
{
    // D( fails on row 3; A and the finished B with its child C stay in the list, while D, still
    // open, is dropped.
    ParseResult r = Parse("A();\nB(X=1){C();}\nD(;");
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.row, 3);
    ASSERT_EQ(r.objects.size(), 2u);
    EXPECT_EQ(r.objects[1].children.size(), 1u);
}

TEST(PGParse, NestingIsBounded)
{
    // kMaxPGDepth - 1 wrappers plus the innermost block make exactly kMaxPGDepth levels, the
    // deepest accepted.
    ParseResult deepest = Parse(Nested(kMaxPGDepth - 1));
    ASSERT_FALSE(deepest.failed) << deepest.message;
    const PGObject* o = &deepest.objects[0];
    int depth = 1;
    while (!o->children.empty()) {
        o = &o->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, kMaxPGDepth);

    // One more level fails, and the leading line feed shows the error reports the row of the block
    // past the limit.
    ParseResult tooDeep = Parse("\n" + Nested(kMaxPGDepth));
    ASSERT_TRUE(tooDeep.failed);
    EXPECT_EQ(tooDeep.message, "Nesting too deep");
    EXPECT_EQ(tooDeep.row, 2);

    // The limit is checked at each block's name, so an empty body on the innermost block changes
    // neither outcome.
    for (const char* innermost : {"B();", "B(){}"}) {
        ParseResult atLimit = Parse(Nested(kMaxPGDepth - 1, innermost));
        EXPECT_FALSE(atLimit.failed) << innermost << ": " << atLimit.message;
        ParseResult pastLimit = Parse(Nested(kMaxPGDepth, innermost));
        EXPECT_TRUE(pastLimit.failed) << innermost;
        EXPECT_EQ(pastLimit.message, "Nesting too deep") << innermost;
    }

    // A far deeper text fails with the same message as soon as the limit is passed.
    ParseResult huge = Parse(Nested(100000));
    ASSERT_TRUE(huge.failed);
    EXPECT_EQ(huge.message, "Nesting too deep");
}

TEST(PGParse, EmbeddedNulInABufferIsAnOrdinaryCharacter)
{
    std::vector<PGObject> objects;
    // The explicit length keeps the NUL, and since it is neither whitespace nor punctuation it
    // stays inside the three-byte identifier.
    ReadPG(std::string_view("A(X=a\0b);", 9), objects);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].params[0].strValue, std::string("a\0b", 3));
}

struct ParamTextCase {
    const char* text;
    int result;
    std::vector<std::string> names;
};

class PGParamText : public ::testing::TestWithParam<ParamTextCase> {};

// Test output names a case by its text.
void PrintTo(const ParamTextCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

TEST_P(PGParamText, ResultAndParameters)
{
    const ParamTextCase& c = GetParam();
    // The preset entry shows whether the call appends to the vector or clears it.
    std::vector<PGParam> params(1);
    params[0].name = "PRESET";
    EXPECT_EQ(ReadPGParamText(params, c.text), c.result) << c.text;
    std::vector<std::string> names;
    for (const PGParam& p : params)
        names.push_back(p.name);
    std::vector<std::string> expected;
    if (c.result == 0)
        expected.push_back("PRESET"); // success appends; failure empties the whole vector
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    EXPECT_EQ(names, expected) << c.text;
}

// Reading stops quietly at the first token that neither continues nor closes the list, such as the
// space in LAT=10.5 LON=-3 or the second comma in A=1,,B=2. An empty start, or one that is not an
// identifier, reads no parameters. Only a name left without a value, or an = without one, returns
// -1.
INSTANTIATE_TEST_SUITE_P(
    Table, PGParamText,
    ::testing::Values(ParamTextCase{"(GLOBE=2,LAT=10.5,LON=-3,DIST=2000)", 0, {"GLOBE", "LAT", "LON", "DIST"}},
                      ParamTextCase{"GLOBE=2,LAT=10.5,LON=-3,DIST=2000", 0, {"GLOBE", "LAT", "LON", "DIST"}},
                      ParamTextCase{"GLOBE=2,LAT=10.5 LON=-3", 0, {"GLOBE", "LAT"}}, ParamTextCase{"(A=1", 0, {"A"}},
                      ParamTextCase{"A=1,,B=2", 0, {"A"}}, ParamTextCase{"(A=1) trailing text", 0, {"A"}},
                      ParamTextCase{")", 0, {}}, ParamTextCase{"", 0, {}}, ParamTextCase{"  \n ", 0, {}},
                      ParamTextCase{"5", 0, {}},
                      // The first token is put back as text: the identifier "1" of "1.2.3" reads again as an integer.
                      ParamTextCase{"1.2.3=5", 0, {}}, ParamTextCase{"GLOBE=", -1, {}}, ParamTextCase{"A=1,B", -1, {}},
                      ParamTextCase{"(A=1,B=,C=3)", -1, {}}));

TEST(PGParamText, Values)
{
    std::vector<PGParam> params;
    ASSERT_EQ(ReadPGParamText(params, "(GLOBE=2,LAT=10.5,LON=-3,URL=\"a b\")"), 0);
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0].intValue, 2);
    EXPECT_EQ(params[1].type, PGParam::Real);
    EXPECT_FLOAT_EQ(params[1].floatValue, 10.5f);
    EXPECT_EQ(params[2].intValue, -3);
    EXPECT_EQ(params[3].strValue, "a b");
}

TEST(PGParam, CopyTakesOnlyTheValueOfItsType)
{
    // The fields that don't match the type must not survive a copy or an assignment.
    PGParam p;
    p.name = "X";
    p.type = PGParam::Integer;
    p.intValue = 7;
    p.strValue = "stale";
    p.floatValue = 3.0f;
    PGParam copy(p);
    EXPECT_EQ(copy.name, "X");
    EXPECT_EQ(copy.intValue, 7);
    EXPECT_EQ(copy.strValue, "");
    EXPECT_EQ(copy.floatValue, 0.0f);
    PGParam assigned;
    assigned.strValue = "old";
    p.type = PGParam::String;
    // With type String only strValue carries over; the source's intValue of 7 does not.
    assigned = p;
    EXPECT_EQ(assigned.strValue, "stale");
    EXPECT_EQ(assigned.intValue, 0);
}
