// The single-pass reader and the compact tree against the earlier reader kept in pg_reference_reader:
// every text must give the same blocks, or the same message at the same row with the same blocks
// kept before it.
#include "pgformat/pg_format.h"
#include "pgformat/pg_tree.h"

#include "pg_reference_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes one block and its subtree in the shared text form: the name line indented by depth, then
// each parameter on its own line tagged s, i or f, then the children one level deeper. DumpTree
// produces the same form, so whole outcomes compare as plain strings.
void Dump(const PGObject& object, int depth, std::string& out)
{
    out.append(static_cast<size_t>(depth), ' ');
    out += "block[" + object.name + "]\n";
    for (const PGParam& p : object.params) {
        out += " " + p.name + "=";
        if (p.type == PGParam::String) {
            out += "s[" + p.strValue + "]";
        } else if (p.type == PGParam::Integer) {
            out += "i" + std::to_string(p.intValue);
        } else {
            uint32_t bits = 0;
            std::memcpy(&bits, &p.floatValue, sizeof bits);
            out += "f" + std::to_string(bits); // bit-exact, so -0 and rounding differences show
        }
        out += "\n";
    }
    for (const PGObject& child : object.children)
        Dump(child, depth + 1, out);
}

// Prints block i of the compact tree in the same form as Dump. On the way it checks that the
// tree's stored depth matches the depth reached by walking, with top-level blocks at depth 1 as in
// the reference reader.
void DumpTree(const PGTree& tree, size_t i, int depth, std::string& out)
{
    const PGTree::Block& block = tree.GetBlock(i);
    out.append(static_cast<size_t>(depth), ' ');
    out += "block[" + std::string(tree.Name(block)) + "]\n";
    for (size_t k = 0; k < tree.ParamCount(i); ++k) {
        // A block's parameters are stored one after another from firstParam, ParamCount(i) of
        // them.
        const PGTree::Param& p = tree.GetParam(block.firstParam + k);
        out += " " + std::string(tree.Name(p)) + "=";
        if (p.type == PGParam::String) {
            out += "s[" + std::string(tree.Text(p)) + "]";
        } else if (p.type == PGParam::Integer) {
            out += "i" + std::to_string(p.intValue);
        } else {
            uint32_t bits = 0;
            std::memcpy(&bits, &p.floatValue, sizeof bits);
            out += "f" + std::to_string(bits);
        }
        out += "\n";
    }
    EXPECT_EQ(tree.Depth(i), depth + 1);
    // Block i's descendants fill the indices up to End(i), each child directly followed by its own
    // subtree, so the next sibling sits at End(child). For A(){B();C();}, A is 0, B is 1 and C is
    // 2, with End(1) = 2 and End(0) = 3, so the loop visits B and then C.
    for (size_t child = i + 1; child < tree.End(i); child = tree.End(child))
        DumpTree(tree, child, depth + 1, out);
}

// Parses into a fresh tree and records "ok" or the row and message, then dumps whatever blocks the
// tree still holds. After an error, the blocks kept before it are therefore compared too.
std::string TreeOutcome(std::string_view text)
{
    PGTree tree;
    std::string out;
    try {
        tree.Parse(text);
        out = "ok\n";
    } catch (const exception_readPG& error) {
        out = "row " + std::to_string(error.row) + ": " + error.message + "\n";
    }
    // Top-level blocks are reached the same way as siblings, each starting where the previous
    // subtree ends.
    for (size_t i = 0; i < tree.BlockCount(); i = tree.End(i))
        DumpTree(tree, i, 0, out);
    return out;
}

// Runs one reader through the callable and renders its result in the same form as TreeOutcome. The
// vector is read after the catch, so blocks pushed before a throw stay in the outcome.
template <class Reader> std::string Outcome(Reader read, std::string_view text)
{
    std::vector<PGObject> objects;
    std::string out;
    try {
        read(text, objects);
        out = "ok\n";
    } catch (const exception_readPG& error) {
        out = "row " + std::to_string(error.row) + ": " + error.message + "\n";
    }
    for (const PGObject& object : objects)
        Dump(object, 0, out);
    return out;
}

// Wraps the parameters in an unnamed block only to reuse Dump, with the reader's return code as
// the first line.
std::string ParamOutcome(int result, const std::vector<PGParam>& params)
{
    PGObject holder;
    holder.params = params;
    std::string out = std::to_string(result) + "\n";
    Dump(holder, 0, out);
    return out;
}

void ExpectSameParamsAsReference(std::string_view text)
{
    // Both lists start with one parameter named PRESET, so the outcome also shows whether a reader
    // appends to existing content or clears it, as the reference does on error.
    std::vector<PGParam> expected(1), actual(1);
    expected[0].name = actual[0].name = "PRESET";
    int expectedResult = ReferenceReadPGParamText(expected, text);
    int actualResult = ReadPGParamText(actual, text);
    ASSERT_EQ(ParamOutcome(actualResult, actual), ParamOutcome(expectedResult, expected))
        << "parameter text: " << std::string(text);
}

// Compares the single-pass reader and the compact tree each against the reference. Failure
// messages carry only the first 400 bytes, because texts reach five megabytes.
void ExpectSameAsReference(std::string_view text)
{
    std::string expected = Outcome([](std::string_view t, std::vector<PGObject>& o) { ReferenceReadPG(t, o); }, text);
    std::string actual = Outcome([](std::string_view t, std::vector<PGObject>& o) { ReadPG(t, o); }, text);
    ASSERT_EQ(actual, expected) << "text: " << std::string(text.substr(0, 400));
    ASSERT_EQ(TreeOutcome(text), expected) << "compact tree, text: " << std::string(text.substr(0, 400));
}

// Layout-like blocks with comments, strings, negative and fractional numbers.
std::string Generate(size_t bytes, unsigned seed)
{
    // The seed fixes the text, so a failing run repeats. The loop stops only once the size is
    // reached, so the text can exceed bytes by one window. Each window has a comment line, a block
    // with a quoted URL holding two backslashes, negative and fractional numbers, and a nested
    // empty block.
    std::mt19937 rng(seed);
    std::string text;
    int n = 0;
    while (text.size() < bytes) {
        text += "// window " + std::to_string(n) + "\n";
        text += "WINDOW(NAME=W" + std::to_string(n) + ", TYPE=HTML, URL=\"html\\\\page" + std::to_string(rng() % 1000) +
                ".html\", VISIBLE=TRUE)\n{\n";
        text += "  position(X=" + std::to_string(rng() % 1000) + ", Y=-" + std::to_string(rng() % 1000) +
                ", WIDTH=300, HEIGHT=200);\n";
        text += "  globe(GLOBE=2, LAT=" + std::to_string(rng() % 90) + ".25, LON=-" + std::to_string(rng() % 180) +
                ".5, DIST=2000.0);\n  empty(){ inner(); }\n}\n";
        ++n;
    }
    return text;
}

} // namespace

TEST(PGReaderEquivalence, TrickyTexts)
{
    // Put-back of every token kind where the grammar stops, numbers that do not survive being
    // written back as text, unclosed strings, comments and rows at the end of the text.
    const char* texts[] = {
        "",
        "   \n\n  ",
        "A();",
        "A(X=1, Y=-2, Z=3.5, S=\"a b\", T=id);",
        "A(X=1.23456789) 1.23456789",
        "A(X=1) 1000000.5",
        "A(X=-0.0 -0.0)",
        "A(X=1 1.2.3)",
        "A(X=1.2.3);",
        "A(X=- 5, Y=-\t.5, Z=-\n5);",
        "A(X=1); -   ",
        "A(X=1); -  x",
        "A(); \"unclosed\n\n",
        "A(){ \"unclosed\n",
        "A(X=\"unclosed);",
        "A(X=\"multi\nline\") B\n\n(",
        "A() // comment\n;\n// last",
        "A();\n\n\n",
        "A(\n\n",
        "A(X=1,)",
        "A(X=1,,)",
        "A(X)",
        "A(=1)",
        "A(X=)",
        "A(X=(",
        "A()",
        "A() x",
        "A(){",
        "A(){}}",
        "A(){B(){C();}};",
        "(",
        "}",
        "-",
        "A(X=99999999999, Y=-2147483648, Z=4294967295.5)",
        "A(X=5.)",
        "A(X=.5)",
        "1A(X=1);",
        "A(X=1) \"s\"",
        "A(X=1) 'q'",
        "A(X=1)\n\n{\n}\n\nB(X=2)\n",
        "A(X=a\"b\");",
        "/",
        "//",
        "A();/",
    };
    for (const char* text : texts)
        ExpectSameAsReference(text);
    // Built with an explicit length of 16 so that the NUL bytes stay in the text; from a plain
    // char pointer it would end at the first NUL.
    std::string nul("A(X=a\0b);B(Y=\0);", 16);
    ExpectSameAsReference(nul);
    // With depth braces the innermost B sits at depth + 1, while the reference allows up to
    // kMaxPGDepth. The three runs therefore give one text that reads and two that stop with
    // "Nesting too deep".
    for (int depth : {kMaxPGDepth - 1, kMaxPGDepth, kMaxPGDepth + 1}) {
        std::string nested;
        for (int k = 0; k < depth; ++k)
            nested += "A(){\n";
        nested += "B();";
        for (int k = 0; k < depth; ++k)
            nested += "}";
        ExpectSameAsReference(nested);
    }
}

TEST(PGReaderEquivalence, GeneratedFiveMegabytes)
{
    // 5u << 20 is five mebibytes, with seed 11.
    std::string text = Generate(5u << 20, 11);
    ExpectSameAsReference(text);
}

TEST(PGReaderEquivalence, DamagedTexts)
{
    // Every damage the grammar can meet: bytes replaced by punctuation, digits, quotes, line feeds
    // and blanks, or cut out, at random places of a small layout.
    std::string base = Generate(600, 5);
    // sizeof alphabet - 1 leaves out the terminating NUL; '.' appears twice, so it is picked more
    // often.
    const char alphabet[] = "(){};,=\"-. \n\t/0123456789.xX";
    std::mt19937 rng(42);
    for (int variant = 0; variant < 3000; ++variant) {
        std::string text = base;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % text.size();
            // Each edit replaces one byte, inserts one, or erases one to eight; erasing past the
            // end only removes what is there.
            switch (rng() % 3) {
            case 0:
                text[at] = alphabet[rng() % (sizeof alphabet - 1)];
                break;
            case 1:
                text.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
                break;
            default:
                text.erase(at, 1 + rng() % 8);
                break;
            }
            // Keeps the next rng() % text.size() from dividing by zero.
            if (text.empty())
                text = "A";
        }
        ExpectSameAsReference(text);
        // An ASSERT in the helper only leaves the helper, so this stops the loop at the first
        // failing variant instead of reporting up to 3000.
        if (HasFatalFailure())
            return;
    }
}

TEST(PGReaderEquivalence, ParameterTexts)
{
    // The first token is put back before the list is read: every kind there, including the
    // identifier of "1.2.3" that reads again as a number once written back.
    const char* texts[] = {
        "",
        ")",
        "(",
        "()",
        "(A=1)",
        "A=1",
        "A=1 B=2",
        "(A=1,)",
        "(,A=1)",
        "A=1,,B=2",
        "1.2.3",
        "1.2.3=5",
        "12.5.1 A=1",
        "5",
        "-",
        "- A=1",
        "-5",
        "1.5",
        "\"s\"",
        "\"open",
        "(A=\"open",
        "A=",
        "A",
        "A=1,B",
        "=",
        "x=1.23456789",
        "// c\nA=1",
        "A=1 // c",
        "GLOBE=2,LAT=10.5,LON=-3,DIST=2000",
        "(GLOBE=2,LAT=10.5 LON=-3)",
        "\xE9=1",
        "1A=2",
    };
    for (const char* text : texts)
        ExpectSameParamsAsReference(text);
    std::string base = "(GLOBE=2, LAT=-10.5, LON=3, DIST=2000.25, URL=\"a b\", NAME=x)";
    const char alphabet[] = "(),=\"-. \n/0123456789.xX";
    std::mt19937 rng(7);
    for (int variant = 0; variant < 2000; ++variant) {
        std::string text = base;
        // Only replacements and erasures happen here. The loop ends once the text is empty, so the
        // modulo never sees zero, and an empty text still goes to the comparison.
        for (int e = 1 + static_cast<int>(rng() % 3); e > 0 && !text.empty(); --e) {
            size_t at = rng() % text.size();
            if (rng() % 2)
                text[at] = alphabet[rng() % (sizeof alphabet - 1)];
            else
                text.erase(at, 1 + rng() % 6);
        }
        ExpectSameParamsAsReference(text);
        if (HasFatalFailure())
            return;
    }
}

TEST(PGReaderEquivalence, LargeShapesScaledDown)
{
    // The shapes of the large hostile files, small enough for the suite: one line of blocks ending
    // in an error (row 1 after half a megabyte), one identifier as long as the text, and many empty
    // blocks.
    std::string line;
    // Builds one line without line feeds holding at least 512 KiB of blocks. The stray "}" makes
    // both readers stop with "Expecting EOF" at row 1 after keeping every block.
    while (line.size() < (1u << 19))
        line += "W(NAME=x, X=1){ p(Y=-2.5, S=\"a b\"); } ";
    ExpectSameAsReference(line + "}");
    // A 256 KiB run is used as block name, parameter name and parameter value at once.
    std::string name(1u << 18, 'n');
    ExpectSameAsReference(name + "(" + name + "=" + name + ");");

    std::string empty;
    for (int k = 0; k < 100000; ++k)
        empty += "A();";
    ExpectSameAsReference(empty);
    // Besides matching the reference, checks the flat layout directly at the first, middle and
    // last block: depth 1, a subtree of one, no parameters.
    PGTree tree;
    tree.Parse(empty);
    ASSERT_EQ(tree.BlockCount(), 100000u);
    for (size_t i : {size_t(0), size_t(50000), size_t(99999)}) {
        EXPECT_EQ(tree.Depth(i), 1);
        EXPECT_EQ(tree.End(i), i + 1);
        EXPECT_EQ(tree.ParamCount(i), 0u);
        EXPECT_EQ(tree.Name(tree.GetBlock(i)), "A");
    }
}

TEST(PGReaderEquivalence, CompactTreeReadsOneTextAtATime)
{
    // A second Parse replaces the first text's blocks; an error keeps only the blocks completed
    // before it in the new text.
    std::string first = "A(X=1){ B(); }";
    std::string second = "C(S=\"s\"); D(){ E(";
    PGTree tree;
    tree.Parse(first);
    ASSERT_EQ(tree.BlockCount(), 2u);
    // C is complete, while D is still open when the text ends, so only C, with its one parameter,
    // remains.
    EXPECT_THROW(tree.Parse(second), exception_readPG);
    ASSERT_EQ(tree.BlockCount(), 1u);
    EXPECT_EQ(tree.Name(tree.GetBlock(0)), "C");
    ASSERT_EQ(tree.ParamCount(0), 1u);
    EXPECT_EQ(tree.Text(tree.GetParam(0)), "s");
}
