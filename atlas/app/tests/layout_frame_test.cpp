// The layout builder on the headless screen: each layout text gives a window tree (class, control
// id, pane id, rectangle in the frame's client area, visibility, caption) or its message.
#include "frame_fixture.h"

#include "atlas/float_frame.h"
#include "atlas/splitter_ex.h"
#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "panes/planet_labels.h"

#include <sstream>

namespace {

// Gives the class name of the permanent MFC object for a handle, or ? when the handle has only a
// temporary wrapper.
std::string ClassName(CWnd* window)
{
    CWnd* permanent = CWnd::FromHandlePermanent(window->m_hWnd);
    return permanent ? permanent->GetRuntimeClass()->m_lpszClassName : "?";
}

// Writes one line per child of parent, depth first, indented two spaces per level. Each line gives
// the class, control id, pane number, rectangle, a hidden flag and the last url.
void DumpChildren(CMainFrame* frame, CWnd* parent, int depth, std::ostringstream& out)
{
    for (HWND child = ::GetWindow(parent->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CWnd* window = CWnd::FromHandle(child);
        // The status bar is left out, so the dumps cover only the layout's windows.
        if (CWnd::FromHandlePermanent(child) == &frame->statusBar)
            continue;
        CRect rect;
        window->GetWindowRect(&rect);
        // Screen rectangles become the frame's client coordinates, so nested panes read against
        // one origin.
        frame->ScreenToClient(&rect);
        out << std::string(size_t(depth) * 2, ' ') << ClassName(window) << " id=" << window->GetDlgCtrlID();
        // A child gets a pane number when it is the permanent object stored under that number in
        // PaneMap.
        for (const auto& [pane, view] : frame->PaneMap)
            if (view == CWnd::FromHandlePermanent(child))
                out << " pane=" << pane;
        out << " (" << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom << ")"
            << (window->IsWindowVisible() ? "" : " hidden");
        CCtrlPaletteView* html = DYNAMIC_DOWNCAST(CCtrlPaletteView, CWnd::FromHandlePermanent(child));
        if (html && !Navigations(html).empty())
            out << " url=" << Navigations(html).back();
        out << "\n";
        // An HTML view's only child is its browser.
        if (!html)
            DumpChildren(frame, window, depth + 1, out);
    }
}

// The frame's client tree, then its floating windows by name.
std::string Dump(CMainFrame* frame)
{
    std::ostringstream out;
    DumpChildren(frame, frame, 0, out);
    // Floating windows follow the map's iteration order, which the expected texts give as ABOUT,
    // INFO, LOCATOR.
    for (const auto& [name, window] : frame->NamedWindowMap) {
        CString title;
        window->GetWindowText(title);
        CRect rect;
        window->GetWindowRect(&rect);
        CView* view = window->GetActiveView();
        out << "window " << name << " '" << title.str() << "' (" << rect.left << "," << rect.top << "," << rect.right
            << "," << rect.bottom << ")" << (window->IsWindowVisible() ? " visible" : " hidden")
            << ((window->GetStyle() & WS_THICKFRAME) ? " resizable" : "")
            << " view=" << (view ? view->GetRuntimeClass()->m_lpszClassName : "none") << "\n";
    }
    return out.str();
}

using LayoutFrameTest = AtlasFrameTest;

// With one pane and no splitter, the globe view fills the client area down to the top of the
// status bar.
TEST_F(LayoutFrameTest, OneGlobePaneFillsTheClientArea)
{
    ASSERT_TRUE(Start("LAYOUT(NAME=main){ PANE(TYPE=globe, ID=0); }"));
    CRect client;
    Frame()->GetClientRect(&client);
    int statusHeight = Frame()->statusBar.GetHeight();
    std::ostringstream expected;
    expected << "C3dView id=59648 pane=0 (0,0," << client.right << "," << client.bottom - statusHeight << ")\n";
    EXPECT_EQ(Dump(Frame()), expected.str());
}

TEST_F(LayoutFrameTest, TheFramesOnlyViewIsNeverReplaced)
{
    // A one-pane layout has nothing to swap in, so both navigation calls must leave the same globe
    // object in place.
    ASSERT_TRUE(Start("LAYOUT(NAME=MAIN){ PANE(TYPE=GLOBE, ID=0); }"));
    CWnd* globe = Frame()->PaneMap.at(0);
    Frame()->NavigatePane(0, "Title.htm");
    Frame()->LoadURLMainWindow("Title.htm");
    EXPECT_EQ(Frame()->PaneMap.at(0), globe);
    EXPECT_NE(DYNAMIC_DOWNCAST(C3dView, globe), nullptr);
}

TEST_F(LayoutFrameTest, NestedSplittersWithSizesPagesAndWindows)
{
    // start.htm is written on the D: drive so that pane 1's URL parameter has a file to navigate
    // to.
    AtlasMachine::Write(machine_.dDrive(), "html/start.htm", "<p>start</p>");
    ASSERT_TRUE(
        Start("LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ COLS(W1=600);"
              "  SPLITTER(ROWS=2, COLS=1){ ROWS(H1=300); PANE(TYPE=GLOBE, ID=0);"
              "    PANE(TYPE=HTML, ID=1){ params(URL=\"start.htm\"); } }"
              "  PANE(TYPE=HTML, ID=2); } }"
              "WINDOW(NAME=Locator, TYPE=DIALOG){ position(X=10); }"
              "WINDOW(NAME=INFO, TYPE=HTML, VISIBLE=TRUE, RESIZE=TRUE){ params(URL=\"x.htm\"); position(); }"
              "WINDOW(NAME=About, TYPE=Other, TITLE=\"About the atlas\"){ position(X=1, Y=2, WIDTH=30, HEIGHT=40); }"));
    // In the windows, position() alone gives INFO (50,50,250,250), while About's X=1, Y=2,
    // WIDTH=30, HEIGHT=40 gives (1,2,31,42). TYPE=Other makes a window with no view.
    std::string dump = Dump(Frame());
    SCOPED_TRACE(dump);
    CRect client;
    Frame()->GetClientRect(&client);
    // The outer splitter ends at the client bottom minus the status bar height.
    int bottom = client.bottom - Frame()->statusBar.GetHeight();
    std::ostringstream expected;
    // The outer splitter: a 600-pixel column, a 2-pixel bar, the rest; each pane inside a 2-pixel
    // border. The inner one (with its own 1-pixel border) has a 300-pixel row.
    expected << "CSplitterEx id=59648 (0,0," << client.right << "," << bottom << ")\n"
             << "  CSplitterEx id=59648 (2,2,602," << bottom - 2 << ")\n"
             << "    C3dView id=59648 pane=0 (5,5,599,305)\n"
             << "    CCtrlPaletteView id=59664 pane=1 (5,307,599," << bottom - 5 << ") url=D:\\HTML\\START.HTM\n"
             << "  CCtrlPaletteView id=59649 pane=2 (604,2," << client.right - 2 << "," << bottom - 2 << ")\n"
             << "window ABOUT 'About the atlas' (1,2,31,42) hidden view=none\n"
             << "window INFO 'INFO' (50,50,250,250) visible resizable view=CCtrlPaletteView\n"
             << "window LOCATOR 'Locator' (10,50,210,250) hidden view=CPlanetLabels\n";
    EXPECT_EQ(dump, expected.str());
    // Both the outer and the nested splitter are kept in the frame's list.
    EXPECT_EQ(Frame()->splitters.size(), 2u);
}

TEST_F(LayoutFrameTest, FrameSettingsAndDuplicateNames)
{
    ASSERT_TRUE(Start("LAYOUT(NAME=MAIN){ PANE(TYPE=HTML, ID=0); }"
                      "FORMAT(DIST_UNIT=mile, COORDS=decimal); COLORS(){ scale(G=128, R=300); }"
                      "WINDOW(NAME=Info, TYPE=HTML, TITLE=first){ position(); }"
                      "WINDOW(NAME=INFO, TYPE=HTML, TITLE=second){ position(); }"));
    // DIST_UNIT=mile and COORDS=decimal set both flags, and scale R=300 keeps its low byte, 44,
    // with B left at 0.
    EXPECT_EQ(Frame()->milesFlag, 1);
    EXPECT_EQ(Frame()->decimalCoords, 1);
    EXPECT_EQ(Frame()->scaleColour, RGB(44, 128, 0));
    // The second INFO, the same name in another case, is dropped, so the first window and its
    // title remain.
    ASSERT_EQ(Frame()->NamedWindowMap.size(), 1u);
    CString title;
    Frame()->FindNamedWindow("info")->GetWindowText(title);
    EXPECT_EQ(title.str(), "first");
}

} // namespace
