/*
 * Builds random block trees, writes them with pgwriter and reads them back with ReadPG, expecting
 * every name, type and value to return unchanged. The first block's parameters also go through
 * WritePGParams and ReadPGParamText. A second test checks what the writer refuses, namely strings
 * with a double quote, invalid identifiers and reals it will not format, and how it quotes or
 * spells the cases it accepts.
 */
#include "pgformat/pg_format.h"
#include "pgformat/pg_tokenizer.h"
#include "pgwriter/pg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

class TreeMaker {
public:
    explicit TreeMaker(unsigned seed) : rng_(seed) {}

    std::string Name()
    {
        // Names start with a letter, an underscore or one of three high bytes, then take up to
        // seven more bytes, which may include digits, '#' and '$'.
        static const std::string first = "ABCxyz_\xC9\xE9\xFC";
        // The literal is split so that the digits are not taken into the \xFC hex escape.
        static const std::string more = "ABCxyz_\xC9\xE9\xFC"
                                        "0123456789#$";
        std::string s(1, first[Pick(first.size())]);
        for (size_t n = Pick(8); n > 0; --n)
            s += more[Pick(more.size())];
        return s;
    }

    std::string Text()
    {
        // The set holds punctuation, blanks, a line feed and "//" but no double quote, which
        // FormatString refuses, so every generated string can be written.
        static const std::string chars = "abc XYZ 019 ,;(){}=-./\\'\t\n\xE9//";
        std::string s;
        for (size_t n = Pick(12); n > 0; --n)
            s += chars[Pick(chars.size())];
        return s;
    }

    // A real the reader can produce: what it scans from a random decimal text.
    float Real()
    {
        // The fraction is not zero-padded. The value comes from ScanPGNumber, so it is one the
        // reader itself produces, and the writer must print it so that it reads back equal; the
        // sign is then chosen at random.
        std::string text = std::to_string(Pick(100000)) + "." + std::to_string(Pick(1000));
        PGReader reader(text);
        int i = 0;
        float f = 0.0f;
        EXPECT_EQ(ScanPGNumber(reader, i, f), PGNumberScan::Real);
        return Pick(2) ? -f : f;
    }

    PGObject Object(int depth)
    {
        PGObject o;
        o.name = Name();
        for (size_t n = Pick(5); n > 0; --n) {
            PGParam p;
            p.name = Name();
            // Pick(3) gives enumerator values 0 to 2; integers take the full 32-bit output of the
            // generator, negatives included.
            p.type = static_cast<PGParam::Type>(Pick(3));
            if (p.type == PGParam::String)
                p.strValue = Text();
            else if (p.type == PGParam::Integer)
                p.intValue = static_cast<int>(rng_());
            else
                p.floatValue = Real();
            o.params.push_back(p);
        }
        // Top-level objects are depth 1, so trees reach at most four levels, with up to three
        // children at each level.
        if (depth < 4)
            for (size_t n = Pick(4); n > 0; --n)
                o.children.push_back(Object(depth + 1));
        return o;
    }

    // Returns a value in [0, n - 1]; n must be positive.
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

private:
    std::mt19937 rng_;
};

void ExpectSame(const PGObject& a, const PGObject& b)
{
    EXPECT_EQ(a.name, b.name);
    // Sizes are asserted before indexing, so a mismatch never reads past the shorter list.
    ASSERT_EQ(a.params.size(), b.params.size()) << a.name;
    for (size_t k = 0; k < a.params.size(); ++k) {
        const PGParam& p = a.params[k];
        const PGParam& q = b.params[k];
        EXPECT_EQ(p.name, q.name);
        ASSERT_EQ(p.type, q.type) << p.name;
        if (p.type == PGParam::String) {
            EXPECT_EQ(p.strValue, q.strValue);
        } else if (p.type == PGParam::Integer) {
            EXPECT_EQ(p.intValue, q.intValue);
        } else if (p.type == PGParam::Real) {
            EXPECT_EQ(p.floatValue, q.floatValue)
                << pgwriter::FormatReal(p.floatValue) << " " << ::testing::PrintToString(double(p.floatValue)) << " "
                << double(q.floatValue);
        }
    }
    ASSERT_EQ(a.children.size(), b.children.size()) << a.name;
    for (size_t k = 0; k < a.children.size(); ++k)
        ExpectSame(a.children[k], b.children[k]);
}

} // namespace

TEST(PGRoundTrip, RandomTreesReadBackAsWritten)
{
    TreeMaker maker(20261214);
    for (int round = 0; round < 200; ++round) {
        std::vector<PGObject> tree;
        for (size_t n = maker.Pick(4); n > 0; --n)
            tree.push_back(maker.Object(1));
        std::string text;
        std::string why;
        ASSERT_TRUE(pgwriter::WritePG(tree, text, &why)) << why;
        std::vector<PGObject> back;
        try {
            ReadPG(text.c_str(), back);
        } catch (const exception_readPG& e) {
            FAIL() << "row " << e.row << ": " << e.message << "\n" << text;
        }
        ASSERT_EQ(back.size(), tree.size());
        for (size_t k = 0; k < tree.size(); ++k)
            ExpectSame(tree[k], back[k]);

        // With no blocks the parameter text is just "()".
        std::vector<PGParam> params = tree.empty() ? std::vector<PGParam>() : tree[0].params;
        std::string paramText = "(";
        ASSERT_TRUE(pgwriter::WritePGParams(params, paramText));
        paramText += ")";
        std::vector<PGParam> readParams;
        ASSERT_EQ(ReadPGParamText(readParams, paramText.c_str()), 0) << paramText;
        PGObject a, b;
        a.params = params;
        b.params = readParams;
        ExpectSame(a, b);
    }
}

TEST(PGRoundTrip, WriterRefusesWhatTheFormatCannotHold)
{
    std::string out;
    EXPECT_FALSE(pgwriter::FormatString("say \"hi\"", out));
    EXPECT_TRUE(pgwriter::FormatString("3D", out));
    EXPECT_EQ(out, "\"3D\""); // would read as 3 and D unquoted
    EXPECT_TRUE(pgwriter::FormatString("plain", out));
    EXPECT_EQ(out, "plain");
    EXPECT_TRUE(pgwriter::FormatString("", out));
    EXPECT_EQ(out, "\"\"");
    EXPECT_FALSE(pgwriter::IsIdentifier("a b"));
    EXPECT_FALSE(pgwriter::IsIdentifier("1x"));
    EXPECT_FALSE(pgwriter::IsIdentifier("//x"));
    EXPECT_EQ(pgwriter::FormatReal(NAN), "");
    EXPECT_EQ(pgwriter::FormatReal(3e9f), "");
    // Negative zero keeps its sign and its point, so it reads back as a real rather than as
    // integer 0.
    EXPECT_EQ(pgwriter::FormatReal(-0.0f), "-0.0");
    EXPECT_EQ(pgwriter::FormatReal(2.5f), "2.5");

    PGObject bad;
    bad.name = "has space";
    std::vector<PGObject> list{bad};
    std::string why;
    EXPECT_FALSE(pgwriter::WritePG(list, out, &why));
    EXPECT_FALSE(why.empty());
}
