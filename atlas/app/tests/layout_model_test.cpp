// Reading the layout file's arrangement: the main tree, its rejections, windows and frame settings.
#include "atlas/layout_model.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Parses the text into a node list, then into a model. A parse exception becomes a message with a
// parse error: prefix and no model; otherwise ReadLayoutModel decides and fills message when it
// rejects.
std::optional<LayoutModel> Read(const std::string& text, std::string& message)
{
    std::vector<PGObject> tree;
    try {
        ReadPG(text.c_str(), tree);
    } catch (const exception_readPG& error) {
        message = "parse error: " + error.message;
        return std::nullopt;
    }
    return ReadLayoutModel(tree, message);
}

// A compact text of a node tree: G0 a globe pane with ID 0, H1(url) an HTML pane, S2x1[h,...|w,...](...).
std::string Dump(const LayoutNode& node)
{
    std::ostringstream out;
    // A pane prints G or H with its id, which is -1 when none was given, plus its url in brackets
    // only if it had a params block, even an empty one.
    if (node.kind == LayoutNode::Kind::Pane) {
        out << (node.view == LayoutView::Globe ? "G" : "H") << node.id;
        if (node.hasParams)
            out << "(" << node.url << ")";
        return out.str();
    }
    out << "S" << node.rows << "x" << node.cols << "[";
    // Only the rows-1 heights and cols-1 widths between cells are printed, each followed by a
    // comma.
    for (int r = 0; r < node.rows - 1; ++r)
        out << node.heights[r] << ",";
    out << "|";
    for (int c = 0; c < node.cols - 1; ++c)
        out << node.widths[c] << ",";
    out << "](";
    for (const LayoutNode& cell : node.cells)
        out << Dump(cell) << " ";
    out << ")";
    return out.str();
}

TEST(LayoutModel, MainLayoutTexts)
{
    // Sizes missing from ROWS or COLS read 50, and a later ROWS block replaces an earlier one
    // (H1=1 then H1=2 gives 2). In the 1x3 case, OTHER() is skipped and three cells fill before
    // PANE(TYPE=BAD) is reached, and W2=-5 is kept.
    struct Case {
        // A repeated key takes its last valid value: TYPE=HTML then TYPE=5 gives H and ID=1 then
        // ID=x gives 1, while TYPE=GLOBE then TYPE=HTML gives H and ID=1 then ID=2 gives 2.
        const char* layout;
        const char* result; // the dump, or the message
    } cases[] = {
        {"LAYOUT(NAME=main){ PANE(TYPE=globe, ID=0); }", "G0"},
        {"LAYOUT(NAME=\"MAIN\"){ PANE(TYPE=HTML, TYPE=5, ID=1, ID=x); }", "H1"},
        {"LAYOUT(NAME=MAIN){ PANE(TYPE=GLOBE, TYPE=HTML, ID=1, ID=2){ params(URL=\"a.htm\"); } }", "H2(a.htm)"},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=2, COLS=1){ ROWS(H1=300); PANE(TYPE=GLOBE, ID=0);"
         " PANE(TYPE=HTML, ID=1){ params(URL=\"start.htm\"); } } }",
         "S2x1[300,|](G0 H1(start.htm) )"},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=3){ COLS(w1=10, W2=-5); PANE(TYPE=GLOBE); OTHER(); PANE(TYPE=HTML)"
         "{params();} PANE(TYPE=HTML, ID=9); PANE(TYPE=BAD); } }",
         "S1x3[|10,-5,](G-1 H-1() H9 )"},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1,COLS=2){ "
         "SPLITTER(ROWS=2,COLS=1){PANE(TYPE=GLOBE,ID=0);PANE(TYPE=HTML,ID=3);}"
         " PANE(TYPE=HTML,ID=1); } }",
         "S1x2[|50,](S2x1[50,|](G0 H3 ) H1 )"},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=2,COLS=1){ ROWS(H1=1); ROWS(H1=2); PANE(TYPE=GLOBE); PANE(TYPE=GLOBE); } }",
         "S2x1[2,|](G-1 G-1 )"},
        // Rejections of the main block.
        {"PANE(TYPE=GLOBE);", kNoMainLayout},
        {"LAYOUT(NAME=OTHER){ PANE(TYPE=GLOBE); } LAYOUT(NAME=MAIN){ PANE(TYPE=GLOBE); }", kNoMainLayout},
        {"LAYOUT(NAME=1){ PANE(TYPE=GLOBE); }", kNoMainLayout},
        {"LAYOUT(){ PANE(TYPE=GLOBE); }", kNoMainLayout},
        {"LAYOUT(NAME=MAIN);", kWrongMainLayout},
        {"LAYOUT(NAME=MAIN){ PANE(TYPE=GLOBE); PANE(TYPE=HTML); }", kWrongMainLayout},
        {"LAYOUT(NAME=MAIN){ WINDOW(TYPE=GLOBE); }", kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ PANE(ID=0); }", kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ PANE(TYPE=MAP); }", kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1){ PANE(TYPE=GLOBE); } }", kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=0, COLS=1){ PANE(TYPE=GLOBE); } }", kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=2.0, COLS=1){ PANE(TYPE=GLOBE); PANE(TYPE=GLOBE); } }", kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=2, COLS=1){ ROWS(H2=300); PANE(TYPE=GLOBE); PANE(TYPE=GLOBE); } }",
         kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=2, COLS=1){ ROWS(H1=300.5); PANE(TYPE=GLOBE); PANE(TYPE=GLOBE); } }",
         kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ COLS(W1=1, X=2); PANE(TYPE=GLOBE); PANE(TYPE=GLOBE); } }",
         kLayoutParseError},
        // The new rejections: more than 16, a failing nested block, an empty cell.
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=17, COLS=1){ PANE(TYPE=GLOBE); } }", kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=17){ PANE(TYPE=GLOBE); } }", kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ PANE(TYPE=GLOBE); PANE(TYPE=NONE); } }", kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ PANE(TYPE=GLOBE); SPLITTER(ROWS=1){PANE(TYPE=HTML);} } }",
         kLayoutParseError},
        {"LAYOUT(NAME=MAIN){ SPLITTER(ROWS=2, COLS=2){ PANE(TYPE=GLOBE); PANE(TYPE=GLOBE); PANE(TYPE=GLOBE); } }",
         kLayoutParseError},
    };
    for (const Case& c : cases) {
        // The message is fresh for each case, so a rejection text cannot carry over into the next
        // one.
        std::string message;
        std::optional<LayoutModel> model = Read(c.layout, message);
        EXPECT_EQ(model ? Dump(model->main) : message, c.result) << c.layout;
    }
}

TEST(LayoutModel, SizesBeyondTheFifteenthAreIgnoredAndSixteenCellsFit)
{
    // Builds ROWS(H1=10, ..., H20=200) over a 16-row splitter of 16 globe panes.
    std::string text = "LAYOUT(NAME=MAIN){ SPLITTER(ROWS=16, COLS=1){ ROWS(";
    for (int k = 1; k <= 20; ++k)
        text += (k > 1 ? "," : "") + std::string("H") + std::to_string(k) + "=" + std::to_string(k * 10);
    text += ");";
    for (int k = 0; k < 16; ++k)
        text += "PANE(TYPE=GLOBE);";
    text += "} }";
    std::string message;
    std::optional<LayoutModel> model = Read(text, message);
    ASSERT_TRUE(model) << message;
    EXPECT_EQ(model->main.cells.size(), 16u);
    EXPECT_EQ(model->main.heights[14], 150);
    EXPECT_EQ(model->main.heights[15], 50) << "H16 is not read";
}

TEST(LayoutModel, FloatingWindows)
{
    std::string message;
    std::optional<LayoutModel> model =
        Read("LAYOUT(NAME=MAIN){PANE(TYPE=GLOBE,ID=0);}"
             "WINDOW(NAME=Locator, TYPE=DIALOG){ position(X=10); }"
             "WINDOW(NAME=INFO, TYPE=HTML, VISIBLE=TRUE, RESIZE=true){ params(URL=\"x.htm\"); position(); }"
             "WINDOW(NAME=UserLocator, TYPE=dialog, TITLE=\"My labels\"){ position(X=1,Y=2,WIDTH=3,HEIGHT=4);"
             "  colors(){ bgnd(R=1); edit(R=300, G=2, B=3); } }"
             "WINDOW(NAME=Ball, TYPE=GLOBE){ params(GLOBE=2, LAT=1.5, DIST=7); position(); }"
             "WINDOW(NAME=About, TYPE=Nothing, VISIBLE=1){ position(); }"
             "WINDOW(NAME=Other, TYPE=DIALOG){ position(); }"
             "WINDOW(TYPE=HTML){ position(); }"
             "WINDOW(NAME=x, TYPE=2){ position(); }"
             "WINDOW(NAME=t, TYPE=HTML, TITLE=3){ position(); }"
             "WINDOW(NAME=NoPosition, TYPE=HTML);"
             "WINDOW(NAME=Huge, TYPE=HTML){ position(X=2147483000, Y=-2147483000, WIDTH=2147483647, HEIGHT=-5); }",
             message);
    ASSERT_TRUE(model) << message;
    // Of the eleven WINDOW blocks, six are kept: Locator, INFO, UserLocator, Ball, About and Huge.
    // Dropped are a DIALOG named Other, one without NAME, a numeric TYPE, a numeric TITLE and one
    // with no position block.
    ASSERT_EQ(model->windows.size(), 6u);

    const FloatingWindowSpec& locator = model->windows[0];
    // Names are upper-cased, while a missing TITLE takes the name as written.
    EXPECT_EQ(locator.name, "LOCATOR");
    EXPECT_EQ(locator.title, "Locator");
    EXPECT_EQ(locator.view, LayoutView::PlanetLabels);
    EXPECT_FALSE(locator.visible);
    // Only X was given, so top defaults to 50 and the size to 200 by 200, giving right 210 and
    // bottom 250.
    EXPECT_EQ(locator.rect.left, 10);
    EXPECT_EQ(locator.rect.top, 50);
    EXPECT_EQ(locator.rect.right, 210);
    EXPECT_EQ(locator.rect.bottom, 250);
    // These three colours are the defaults when no colors block is given.
    EXPECT_EQ(locator.background, RGB(0, 231, 231));
    EXPECT_EQ(locator.list, RGB(231, 0, 231));
    EXPECT_EQ(locator.edit, RGB(231, 231, 0));

    const FloatingWindowSpec& info = model->windows[1];
    EXPECT_EQ(info.view, LayoutView::Html);
    // RESIZE=true is accepted in lower case.
    EXPECT_TRUE(info.visible);
    EXPECT_TRUE(info.resizable);
    EXPECT_EQ(info.url, "x.htm");
    EXPECT_EQ(info.rect.left, 50);
    EXPECT_EQ(info.rect.bottom, 250);

    const FloatingWindowSpec& user = model->windows[2];
    EXPECT_EQ(user.view, LayoutView::UserLocator);
    EXPECT_EQ(user.title, "My labels");
    EXPECT_EQ(user.rect.right, 4);
    // WIDTH and HEIGHT are added to X and Y: 1+3 gives right 4 and 2+4 gives bottom 6.
    EXPECT_EQ(user.rect.bottom, 6);
    // bgnd(R=1) replaces only red and keeps the default 231s, and edit R=300 keeps its low byte,
    // 44.
    EXPECT_EQ(user.background, RGB(1, 231, 231));
    EXPECT_EQ(user.edit, RGB(44, 2, 3));

    const FloatingWindowSpec& ball = model->windows[3];
    EXPECT_EQ(ball.view, LayoutView::Globe);
    EXPECT_EQ(ball.globe, 2);
    EXPECT_FLOAT_EQ(ball.lat, 1.5f);
    EXPECT_FLOAT_EQ(ball.dist, 7.0f);

    const FloatingWindowSpec& huge = model->windows[5];
    // Each value is clamped to 16 bits before the size is added. X becomes 32767, Y -32768, and
    // the width, clamped to 32767, gives right 65534; HEIGHT=-5 gives bottom -32773.
    EXPECT_EQ(huge.rect.left, 32767);
    EXPECT_EQ(huge.rect.top, -32768);
    EXPECT_EQ(huge.rect.right, 65534);
    EXPECT_EQ(huge.rect.bottom, -32773);

    const FloatingWindowSpec& about = model->windows[4];
    EXPECT_EQ(about.name, "ABOUT");
    // An unknown TYPE keeps the window with no view, and VISIBLE=1 does not count as TRUE.
    EXPECT_EQ(about.view, LayoutView::None);
    EXPECT_FALSE(about.visible);
}

TEST(LayoutModel, FrameSettings)
{
    struct Case {
        const char* blocks;
        const char* caption;
        int miles;
        int decimal;
        // FORMAT values must match exactly, so MILES and COORDS=1 leave both flags at 0. The scale
        // starts at RGB(255,0,0); R=300 keeps its low byte, 44, and B=-1 becomes 255.
        COLORREF scale;
    } cases[] = {
        {"", "", 0, 0, RGB(255, 0, 0)},
        {"APPLICATION(NAME=First); APPLICATION(NAME=Second);", "First", 0, 0, RGB(255, 0, 0)},
        {"APPLICATION(NAME=\"\"); APPLICATION(NAME=Second);", "", 0, 0, RGB(255, 0, 0)},
        {"FORMAT(DIST_UNIT=mile, COORDS=Decimal); FORMAT(DIST_UNIT=KM);", "", 1, 1, RGB(255, 0, 0)},
        {"FORMAT(DIST_UNIT=MILES, COORDS=1);", "", 0, 0, RGB(255, 0, 0)},
        {"COLORS(){ scale(G=128); }", "", 0, 0, RGB(255, 128, 0)},
        {"COLORS(){ scale(R=300, B=-1); scale(R=1); }", "", 0, 0, RGB(44, 0, 255)},
    };
    // For each block kind the first one wins: the first APPLICATION name, even an empty one, the
    // first FORMAT and the first scale entry.
    for (const Case& c : cases) {
        std::string message;
        std::optional<LayoutModel> model =
            Read(std::string("LAYOUT(NAME=MAIN){PANE(TYPE=GLOBE);}") + c.blocks, message);
        ASSERT_TRUE(model) << c.blocks;
        EXPECT_EQ(model->settings.caption, c.caption) << c.blocks;
        EXPECT_EQ(model->settings.miles, c.miles) << c.blocks;
        EXPECT_EQ(model->settings.decimalCoords, c.decimal) << c.blocks;
        EXPECT_EQ(model->settings.scaleColour, c.scale) << c.blocks;
    }
}

} // namespace
