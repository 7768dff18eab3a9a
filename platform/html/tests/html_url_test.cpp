// Program-form and host-form URLs: the conversions both backends rely on.
#include "platform/html_url.h"

#include <gtest/gtest.h>

namespace html {
namespace {

TEST(HtmlUrl, ProgramUrlsHaveTheseHostForms)
{
    struct Case {
        const char* program;
        // Refused inputs here include the empty string, a UNC share, a drive-relative path and an
        // unsupported scheme.
        const char* host; // nullptr: refused
    } cases[] = {
        {"D:\\DATA\\HTML\\index.htm", "file:///D:/DATA/HTML/index.htm"},
        {"d:/data/a b.htm", "file:///d:/data/a%20b.htm"},
        {"D:\\HTML\\100%.htm", "file:///D:/HTML/100%25.htm"},
        {"D:\\HTML\\a#b?c.htm", "file:///D:/HTML/a%23b%3Fc.htm"},
        {"D:\\HTML\\_SP_(GLOBE=2,LAT=10)", "file:///D:/HTML/_SP_(GLOBE=2,LAT=10)"},
        {"D:\\HTML\\caf\xE9.htm", "file:///D:/HTML/caf%C3%A9.htm"},
        {"/home/me/page.htm", "file:///home/me/page.htm"},
        {"HTML\\infodummy.html", "x-atlas-relative:///HTML/infodummy.html"},
        {"http://example.org/a b", "http://example.org/a b"},
        {"HTTPS://example.org/", "HTTPS://example.org/"},
        {"about:blank", "about:blank"},
        {"", nullptr},
        {"\\\\server\\share\\a.htm", nullptr},
        {"D:relative.htm", nullptr},
        {"ftp://example.org/", nullptr},
    };
    // `value_or` makes a refusal print as `"<refused>"` in the failure message instead of stopping
    // the loop.
    for (const Case& c : cases) {
        auto host = ToHostUrl(c.program);
        if (!c.host)
            EXPECT_FALSE(host) << c.program;
        else
            EXPECT_EQ(host.value_or("<refused>"), c.host) << c.program;
    }
}

// Each case resolves the href against the document, then converts it with that document as the
// base. Inside the folder the result is the folder, a backslash and the decoded href. Above it,
// the whole path comes back in Windows form: `../top.htm` gives `D:\DATA\top.htm`. Characters
// missing from the code page decode to `'?'`.
TEST(HtmlUrl, LinksArriveAsTheDocumentFolderABackslashAndWhatThePageWrote)
{
    struct Case {
        const char* document; // host form
        const char* href;     // as the page wrote it
        const char* program;  // nullptr: refused
    } cases[] = {
        {"file:///D:/DATA/HTML/index.htm", "_SP_(GLOBE=2,LAT=10,LON=20)",
         "D:\\DATA\\HTML\\_SP_(GLOBE=2,LAT=10,LON=20)"},
        {"file:///D:/DATA/HTML/index.htm", "_CM_(ID=ROTATE_LEFT)", "D:\\DATA\\HTML\\_CM_(ID=ROTATE_LEFT)"},
        {"file:///D:/DATA/HTML/index.htm", "sub/page%20two.htm", "D:\\DATA\\HTML\\sub/page two.htm"},
        {"file:///D:/DATA/HTML/index.htm", "a b.htm", "D:\\DATA\\HTML\\a b.htm"},
        {"file:///D:/DATA/HTML/index.htm", "caf%C3%A9.htm", "D:\\DATA\\HTML\\caf\xE9.htm"},
        {"file:///D:/DATA/HTML/index.htm", "%E2%82%AC.htm", "D:\\DATA\\HTML\\\x80.htm"},
        {"file:///D:/DATA/HTML/index.htm", "%E4%B8%AD.htm", "D:\\DATA\\HTML\\?.htm"},
        // Outside the folder: the whole path in Windows form.
        {"file:///D:/DATA/HTML/index.htm", "../top.htm", "D:\\DATA\\top.htm"},
        {"file:///D:/DATA/HTML/index.htm", "/D:/OTHER/x.htm", "D:\\OTHER\\x.htm"},
        {"file:///home/me/index.htm", "next.htm", "/home/me\\next.htm"},
        {"x-atlas-relative:///HTML/a.htm", "b.htm", "HTML\\b.htm"},
        // A text document has no base: relative links as written.
        {"x-atlas-relative:///", "page.htm", "page.htm"},
        {"x-atlas-relative:///", "_SP_(GLOBE=1)", "_SP_(GLOBE=1)"},
        {"x-atlas-relative:///", "sub/p%20q.htm", "sub/p q.htm"},
        // Web addresses pass as they are.
        {"file:///D:/DATA/HTML/index.htm", "http://example.org/a%20b", "http://example.org/a%20b"},
        {"http://example.org/dir/page", "other", "http://example.org/dir/other"},
        // Bad escapes are refused.
        {"file:///D:/DATA/HTML/index.htm", "bad%.htm", nullptr},
        {"file:///D:/DATA/HTML/index.htm", "bad%zz.htm", nullptr},
        {"file:///D:/DATA/HTML/index.htm", "bad%00.htm", nullptr},
        {"file:///D:/DATA/HTML/index.htm", "bad%4", nullptr},
    };
    for (const Case& c : cases) {
        auto resolved = ResolveHref(c.href, c.document);
        // Resolution succeeds for every case, bad escapes included; only the conversion to program
        // form refuses.
        ASSERT_TRUE(resolved) << c.href;
        auto program = ToProgramUrl(*resolved, c.document);
        if (!c.program)
            EXPECT_FALSE(program) << c.href << " -> " << *resolved;
        else
            EXPECT_EQ(program.value_or("<refused>"), c.program) << c.href << " -> " << *resolved;
    }
}

// The conversion is lossless for these inputs: escapes, spaces, `%`, `#`, code-page characters,
// relative paths and web addresses all come back exactly.
TEST(HtmlUrl, HostFormsComeBackAsTheProgramFormTheyCameFrom)
{
    for (const char* program : {"D:\\DATA\\HTML\\index.htm", "D:\\a b\\100%\\caf\xE9#1.htm", "/home/me/x y.htm",
                                "HTML\\infodummy.html", "http://example.org/", "about:blank"}) {
        auto host = ToHostUrl(program);
        ASSERT_TRUE(host) << program;
        EXPECT_EQ(ToProgramUrl(*host).value_or("<refused>"), program);
    }
}

TEST(HtmlUrl, UrlsHoldingANulHaveNoOtherForm)
{
    // Found by fuzzing: the NUL became "%00", which the way back refuses.
    using namespace std::string_literals;
    // A NUL anywhere, even after other characters, makes the whole URL refused in either
    // direction.
    EXPECT_FALSE(ToHostUrl("D:\\DATA\\caf\xE9 \0\0\x1A"s));
    EXPECT_FALSE(ToHostUrl("http://example.org/\0"s));
    // Nor does a host URL or document URL holding one have a program form.
    EXPECT_FALSE(ToProgramUrl("http://example.org/\0"s));
    EXPECT_FALSE(ToProgramUrl("file:///D:/a.htm", "file:///D\xD6\0\0/x.htm"s));
    // Decoding refuses text that already holds a NUL, just as it refuses `%00`.
    EXPECT_FALSE(PercentDecode("a\0b"s));
}

TEST(HtmlUrl, OverLongUrlsAreRefusedInBothDirections)
{
    // Both the path and the host URL are one `kMaxUrlLength` of characters plus a prefix, so each
    // exceeds the limit.
    std::string longPath = "D:\\" + std::string(kMaxUrlLength, 'a');
    EXPECT_FALSE(ToHostUrl(longPath));
    std::string longHost = "file:///D:/" + std::string(kMaxUrlLength, 'a');
    EXPECT_FALSE(ToProgramUrl(longHost));
    EXPECT_FALSE(ResolveHref(std::string(kMaxUrlLength, 'a'), "file:///D:/x.htm"));
    std::string justFits = "D:\\" + std::string(kMaxUrlLength - 11, 'a');
    EXPECT_TRUE(ToHostUrl(justFits));
}

TEST(HtmlUrl, UrlsWithAHostNameOrUnknownSchemeHaveNoProgramForm)
{
    // A host name in a `file:` URL would be a network share, which has no program form.
    EXPECT_FALSE(ToProgramUrl("file://server/share/a.htm"));
    // Found by fuzzing: an empty first segment (or an escaped slash) makes a network share.
    EXPECT_FALSE(ToProgramUrl("file:////zD/a.htm"));
    EXPECT_FALSE(ToProgramUrl("file:///%2Fserver/a.htm"));
    EXPECT_FALSE(ToHostUrl("file:////zD/a.htm"));
    EXPECT_FALSE(ToProgramUrl("javascript:alert(1)"));
    EXPECT_FALSE(ToProgramUrl("data:text/html,x"));
}

TEST(HtmlUrl, OriginsByScheme)
{
    // An empty URL has no origin. Files, relative documents and `about:` are local; `http`,
    // `https` in any case and `data:` are remote.
    EXPECT_EQ(OriginOf(""), Origin::None);
    EXPECT_EQ(OriginOf("file:///D:/a.htm"), Origin::Local);
    EXPECT_EQ(OriginOf("x-atlas-relative:///"), Origin::Local);
    EXPECT_EQ(OriginOf("about:blank"), Origin::Local);
    EXPECT_EQ(OriginOf("http://example.org/"), Origin::Remote);
    EXPECT_EQ(OriginOf("HTTPS://example.org/"), Origin::Remote);
    EXPECT_EQ(OriginOf("data:text/html,x"), Origin::Remote);
}

} // namespace
} // namespace html
