// Places of a page and the escape each gives: a table of texts with the position marked by '@'.
#include "infopages/html_escape.h"
#include "infopages/html_place.h"
#include "infopages/html_template.h"

#include <gtest/gtest.h>

namespace {

struct PlaceCase {
    const char* text; // '@' marks the position asked for
    HtmlPosition expected;
};

HtmlPosition PlaceOf(const std::string& marked)
{
    size_t at = marked.find('@');
    std::string text = marked;
    text.erase(at, 1);
    HtmlPlaceScanner scanner(text);
    return scanner.At(at);
}

TEST(HtmlPlace, TheTokenizersStateAtAPosition)
{
    using P = HtmlPlace;
    const PlaceCase cases[] = {
        {"<p>@</p>", {P::Text}},
        {"a < b @", {P::Text}}, // a '<' that starts no tag is text
        {"<title>@</title>", {P::EscapableText}},
        {"<TEXTAREA rows=2>@", {P::EscapableText}},
        {"<title></title>@", {P::Text}},
        {"<!-- @ -->", {P::Comment}},
        {"<!-- a > b -- @", {P::Comment}},
        {"<!-- x -->@", {P::Text}},
        {"<!-->@", {P::Text}},
        {"<!DOCTYPE html @>", {P::Comment}},
        {"<?xml @?>", {P::Comment}},
        {"<script>var a = '@';</script>", {P::Script}},
        {"<script>'</p>' + '</scripts>' @", {P::Script}}, // only its own end tag ends it
        {"<script></SCRIPT >@", {P::Text}},
        {"<style>p { color: @ }</style>", {P::Style}},
        {"<@", {P::InTag}},
        {"<p@>", {P::InTag}},
        {"<p @>", {P::InTag}},
        {"<p class @>", {P::InTag}},
        {"</p@>", {P::InTag}},
        {"<p class=\"@\">", {P::AttributeValue, true, true}},
        {"<p class='x @'>", {P::AttributeValue, true, false}},
        {"<p class=@>", {P::AttributeValue, false, true}},
        {"<p class = x@>", {P::AttributeValue, false, false}},
        {"<a HREF=\"@\">", {P::UrlValue, true, true}},
        {"<img src='http://x/?q=@'>", {P::UrlValue, true, false}},
        {"<form action=@>", {P::UrlValue, false, true}},
        {"<meta http-equiv=refresh content=\"0; url=@\">", {P::UrlValue, true, false}},
        {"<p onClick=\"f(@)\">", {P::ScriptValue, true, false}},
        {"<p style='color: @'>", {P::StyleValue, true, false}},
        {"<p title=\"a>b\">@", {P::Text}},   // a '>' inside quotes ends nothing
        {"<p title=a class=\"@\">", {P::AttributeValue, true, true}},
    };
    for (const PlaceCase& c : cases) {
        HtmlPosition got = PlaceOf(c.text);
        EXPECT_EQ(int(got.place), int(c.expected.place)) << c.text;
        EXPECT_EQ(got.quoted, c.expected.quoted) << c.text;
        EXPECT_EQ(got.valueStart, c.expected.valueStart) << c.text;
    }
}

struct EscapeCase {
    HtmlPosition at;
    const char* value;
    const char* expected;
};

TEST(HtmlEscape, EachPlaceGetsItsOwnEscape)
{
    using P = HtmlPlace;
    const EscapeCase cases[] = {
        {{P::Text}, "a<b>&\"'`c\r\nd\ne", "a&lt;b&gt;&amp;&quot;&#39;&#96;c<br>d<br>e"},
        {{P::Text}, "Z\xFCrich 45\xB0", "Z\xFCrich 45\xB0"}, // Windows-1252 text stays
        {{P::EscapableText}, "</title>\n", "&lt;/title&gt;\n"},
        {{P::Comment}, "--><b>", "--&gt;&lt;b&gt;"},
        {{P::AttributeValue, true}, "\" onx='1'\n", "&quot; onx=&#39;1&#39;&#10;"},
        {{P::AttributeValue, false}, "a b>c=d", "a&#32;b&#62;c&#61;d"},
        {{P::UrlValue, true, true}, "javascript:alert(1)", "javascript%3Aalert(1)"},
        {{P::UrlValue, true, true}, " JavaScript:x", " JavaScript%3Ax"},
        {{P::UrlValue, true, true}, "HTTPS://example.org/a?t=1:2&b", "HTTPS://example.org/a?t=1%3A2&amp;b"},
        {{P::UrlValue, true, false}, "http://x", "http%3A//x"}, // behind other text it brings no scheme
        {{P::UrlValue, true, true}, "moreinfo\\earth.htm", "moreinfo\\earth.htm"},
        {{P::ScriptValue, true}, "');alert(1)//", "\\x27\\x29\\x3balert\\x281\\x29\\x2f\\x2f"},
        {{P::Script}, "</script>", "\\x3c\\x2fscript\\x3e"},
        {{P::Style}, "red;background:url(x)", "red\\3b background\\3a url\\28 x\\29 "},
        {{P::InTag}, "onload", "&#111;&#110;&#108;&#111;&#97;&#100;"},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(EscapeForPlace(c.value, c.at), c.expected) << c.value;
}

TEST(HtmlTemplate, EscapedValuesFollowThePageAsEachPairMadeIt)
{
    // The second value lands inside the address the first one began: it is not at the value's
    // start, so "java" + "script:" cannot make a scheme.
    std::vector<HtmlTemplatePair> pairs{{"%%B%%", "script:alert(1)"}, {"%%A%%", "java"}};
    HtmlBlock page =
        CHtmlTemplate::FillText("<a href=\"%%A%%%%B%%\">%%A%%</a>", pairs.data(), 2,
                                CHtmlTemplate::Values::EscapedForPlace);
    ASSERT_TRUE(page);
    EXPECT_STREQ(page.get(), "<a href=\"javascript%3Aalert(1)\">java</a>");
    // A value that holds a later pair's name is filled in turn, escaped for the same place.
    pairs = {{"%%NAME%%", "<%%TYPE%%>"}, {"%%TYPE%%", "a&b"}};
    page = CHtmlTemplate::FillText("<b>%%NAME%%</b>", pairs.data(), 2, CHtmlTemplate::Values::EscapedForPlace);
    ASSERT_TRUE(page);
    EXPECT_STREQ(page.get(), "<b>&lt;a&amp;b&gt;</b>");
}

} // namespace
