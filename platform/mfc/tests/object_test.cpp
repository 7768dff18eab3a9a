// Runtime classes, dynamic creation and down-casts; CString's text rules.
#include "mfc_fixture.h"

namespace mfctest {
namespace {

TEST(RuntimeClassTest, ClassesAreCreatedByNameAndTestedForKind)
{
    // FromName finds classes by their registered name; an unknown name gives null, as checked
    // below.
    CRuntimeClass* cls = CRuntimeClass::FromName("TestView");
    ASSERT_EQ(cls, RUNTIME_CLASS(TestView));
    EXPECT_TRUE(cls->IsDerivedFrom(RUNTIME_CLASS(CView)));
    EXPECT_TRUE(cls->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(cls->IsDerivedFrom(RUNTIME_CLASS(CFrameWnd)));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    // A class without a creation function makes nothing.
    EXPECT_EQ(RUNTIME_CLASS(CView)->CreateObject(), nullptr);

    // Creating through the runtime class runs TestView's constructor, so g_liveViews rises to 1
    // and is back at 0 after the delete.
    CObject* made = cls->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
    // The down-cast must give the same address as static casts through TestView.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CView, made), static_cast<CView*>(static_cast<TestView*>(made)));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CFrameWnd, made), nullptr);
    CObject* none = nullptr;
    // A null object down-casts to null.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CView, none), nullptr);
    delete made;
    EXPECT_EQ(g_liveViews, 0);
}

TEST(CStringTest, CaseChangesFollowTheCodePage)
{
    CString s("caf\xE9 \xFF\xDF");
    s.MakeUpper();
    EXPECT_STREQ(s, "CAF\xC9 \x9F\xDF"); // ÿ becomes Ÿ, ß stays
    // Lowering after raising gives back the original bytes. Of the compares below, only
    // CompareNoCase treats the case pairs as equal.
    s.MakeLower();
    EXPECT_STREQ(s, "caf\xE9 \xFF\xDF");
    EXPECT_EQ(CString("\xC9T\xC9").CompareNoCase("\xE9t\xE9"), 0);
    EXPECT_NE(CString("\xC9T\xC9").Compare("\xE9t\xE9"), 0);
}

TEST(CStringTest, SubTextsClampAndSearchesAnswerMinusOne)
{
    CString s("LABELS\\USER.TXT");
    struct Case {
        const char* what;
        CString got;
        const char* expected;
    };
    // Out-of-range arguments are clamped. Mid(-3, 2) starts at 0 and gives "LA", Mid(40) is past
    // the 15-character length and gives empty text, and Right(-1) gives empty text.
    const Case cases[] = {
        {"Mid", s.Mid(7), "USER.TXT"},
        {"Mid past the end", s.Mid(40), ""},
        {"Mid negative start", s.Mid(-3, 2), "LA"},
        {"Left too long", s.Left(99), "LABELS\\USER.TXT"},
        {"Right", s.Right(3), "TXT"},
        {"Right negative", s.Right(-1), ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got, c.expected) << c.what;
    // "LABELS" takes indexes 0 to 5, so the backslash is at 6. "USER" starts at 7, so searching
    // from 8 misses it.
    EXPECT_EQ(s.ReverseFind('\\'), 6);
    EXPECT_EQ(s.Find('Q'), -1);
    EXPECT_EQ(s.Find("USER", 7), 7);
    EXPECT_EQ(s.Find("USER", 8), -1);
    EXPECT_EQ(s.Find('L', 99), -1);
}

TEST(CStringTest, FormatTakesStringsAndNumbersAndLongResults)
{
    CString name("Acme");
    CString out;
    out.Format("%s at row %d\n", name, 12);
    EXPECT_STREQ(out, "Acme at row 12\n");
    out.Format("%5.4f", 0.25);
    EXPECT_STREQ(out, "0.2500");
    std::string longText(5000, 'x');
    // 5000 characters plus two brackets give 5002.
    out.Format("[%s]", longText);
    EXPECT_EQ(out.GetLength(), 5002);
    CString t("  trim me \t");
    t.Trim();
    EXPECT_STREQ(t, "trim me");
    CString r("a%20b%20c");
    // Replace returns the number of replacements, here 2.
    EXPECT_EQ(r.Replace("%20", " "), 2);
    EXPECT_STREQ(r, "a b c");
}

TEST(CStringTest, BuffersTakeTheLengthGiven)
{
    CString s;
    // GetBuffer(10) leaves room for 10 characters and a terminator, hence the size of 11.
    // ReleaseBuffer with no length measures up to the terminator, giving 3.
    char* p = s.GetBuffer(10);
    std::snprintf(p, 11, "%s", "abc");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_STREQ(s, "abc");
}

} // namespace
} // namespace mfctest
