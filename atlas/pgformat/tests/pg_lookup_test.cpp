/*
 * Tests the case-insensitive lookups of objects and parameters, and the helpers that pull globe,
 * URL, position and colour values out of a block, each on blocks parsed with ReadPG.
 */
#include "pgformat/pg_format.h"

#include <gtest/gtest.h>

namespace {

// Parses a text expected to hold exactly one block; if the expectation fails it still returns a
// default object, so the test can go on.
PGObject Block(const char* text)
{
    std::vector<PGObject> objects;
    ReadPG(text, objects);
    EXPECT_EQ(objects.size(), 1u);
    return objects.empty() ? PGObject() : objects[0];
}

} // namespace

TEST(PGLookup, FindIgnoresCase)
{
    std::vector<PGObject> objects;
    // The literal is split after the hex escape because the c of cran would otherwise be read as
    // another hex digit; the same holds for the C of CRAN below.
    ReadPG("Layout(N=1); LAYOUT(N=2); \xE9"
           "cran(N=3);",
           objects);
    const PGObject* found = FindPGObject(objects, "layout");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->params[0].intValue, 1);
    found = FindPGObject(objects, "\xC9"
                                  "CRAN"); // code page letters fold too
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->params[0].intValue, 3);
    EXPECT_EQ(FindPGObject(objects, "layou"), nullptr);
    EXPECT_EQ(FindPGObject(std::vector<PGObject>(), "x"), nullptr);

    PGObject b = Block("B(Width=1, WIDTH=2);");
    const PGParam* p = FindPGParam(b, "width");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->intValue, 1);
    EXPECT_EQ(FindPGParam(b, "height"), nullptr);
}

TEST(PGLookup, GlobeParams)
{
    struct Case {
        const char* text;
        int globe;
        float lat, lon, dist;
    };
    const Case cases[] = {
        {"A(GLOBE=2, LAT=10, LON=-3.5, DIST=2000);", 2, 10.0f, -3.5f, 2000.0f},
        {"A(LAT=10, LAT=20.5);", -1, 20.5f, 99.0f, 99.0f}, // the last of the right type wins
        {"A(GLOBE=2.0);", -1, 99.0f, 99.0f, 99.0f},        // GLOBE takes integers only
        {"A(globe=3, lat=\"north\", Lat=5);", 3, 5.0f, 99.0f, 99.0f},
        {"A(LAT=7, LAT=x);", -1, 7.0f, 99.0f, 99.0f}, // another type is skipped
    };
    for (const Case& c : cases) {
        int globe = -1;
        // The 99 presets show which outputs a case leaves untouched.
        float lat = 99.0f, lon = 99.0f, dist = 99.0f;
        GetGlobeParams(Block(c.text), globe, lat, lon, dist);
        EXPECT_EQ(globe, c.globe) << c.text;
        EXPECT_FLOAT_EQ(lat, c.lat) << c.text;
        EXPECT_FLOAT_EQ(lon, c.lon) << c.text;
        EXPECT_FLOAT_EQ(dist, c.dist) << c.text;
    }
}

TEST(PGLookup, UrlParam)
{
    std::string url = "preset";
    GetUrlParam(Block("A(URL=5, URL=\"page.html\");"), url);
    EXPECT_EQ(url, ""); // the first URL ends the search whatever its type
    GetUrlParam(Block("A(X=1, url=\"html\\info.html\", URL=other);"), url);
    EXPECT_EQ(url, "html\\info.html");
    url = "preset";
    GetUrlParam(Block("A(X=1);"), url);
    EXPECT_EQ(url, "");
}

TEST(PGLookup, PositionAndColor)
{
    int x = -1, y = -1, w = -1, h = -1;
    // Only integers are taken: Y=2.5 and HEIGHT="tall" keep their presets, and the later width=310
    // replaces WIDTH=300 since names match in any case.
    GetPositionParams(Block("P(X=10, Y=2.5, WIDTH=300, width=310, HEIGHT=\"tall\");"), x, y, w, h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(w, 310);
    EXPECT_EQ(h, -1);
    int r = 0, g = 0, b = 0;
    // B=1.0 is a real and leaves B at 7, while r=200 replaces R=255.
    GetColorParams(Block("C(R=255, G=128, B=7, B=1.0, r=200);"), r, g, b);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 128);
    EXPECT_EQ(b, 7);
}
