// The layout builder: the main frame's client area and floating windows from the layout file.
#include "atlas/main_frame.h"

#include "atlas/atlas_app.h"
#include "atlas/float_frame.h"
#include "atlas/splitter_ex.h"
#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "panes/planet_labels.h"
#include "panes/user_locator.h"

#include <memory>

namespace {

// Each layout view kind maps to its view's runtime class. None, or any unmatched value, gives
// null, which makes BuildLayoutNode fail the layout.
CRuntimeClass* ViewClassOf(LayoutView view)
{
    switch (view) {
    case LayoutView::Html:
        return RUNTIME_CLASS(CCtrlPaletteView);
    case LayoutView::Globe:
        return RUNTIME_CLASS(C3dView);
    case LayoutView::PlanetLabels:
        return RUNTIME_CLASS(CPlanetLabels);
    case LayoutView::UserLocator:
        return RUNTIME_CLASS(CULocator);
    case LayoutView::None:
        break;
    }
    return nullptr;
}

constexpr DWORD kFloatStyle = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | MFS_SYNCACTIVE;

} // namespace

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    static const std::vector<PGObject> kNoLayout;
    CAtlasApp* app = AtlasApp();
    std::string message;
    // A layout that cannot be read shows the reader's message and returns FALSE, which fails
    // creation of the frame's client area.
    std::optional<LayoutModel> model = ReadLayoutModel(app ? app->layoutTree : kNoLayout, message);
    if (!model) {
        MessageBox(message.c_str(), nullptr, MB_ICONHAND);
        return FALSE;
    }
    // The row and column of -1 mark the top-level call, where the node fills the frame directly
    // instead of a splitter cell.
    if (BuildLayoutNode(model->main, this, -1, -1) != 0) {
        MessageBox(kLayoutParseError, nullptr, MB_ICONHAND);
        return FALSE;
    }
    // Floating windows are built after the main layout. Their result is not checked, so a failing
    // window does not stop the frame.
    BuildFloatingWindows(model->windows);
    if (!model->settings.caption.empty()) {
        SetTitle(model->settings.caption.c_str());
        SetWindowText(model->settings.caption.c_str());
    }
    // The layout's settings are copied onto the frame. decimalCoords, for one, chooses the
    // coordinate format in OnUpdateCoords.
    milesFlag = model->settings.miles;
    decimalCoords = model->settings.decimalCoords;
    scaleColour = model->settings.scaleColour;
    return TRUE;
}

int CMainFrame::BuildLayoutNode(const LayoutNode& node, CWnd* parent, int row, int column)
{
    bool topLevel = row == -1 && column == -1;
    if (node.kind == LayoutNode::Kind::Pane) {
        CRuntimeClass* viewClass = ViewClassOf(node.view);
        if (!viewClass)
            return -1;
        CWnd* view = nullptr;
        if (topLevel) {
            CCreateContext context;
            context.m_pNewViewClass = viewClass;
            context.m_pCurrentFrame = this;
            // At the top level, the view fills the frame as its first pane. Inside a splitter, the
            // cell is created at 50 by 50 and sized afterwards by the parent's column and row
            // settings.
            view = CreateView(&context, AFX_IDW_PANE_FIRST);
        } else {
            CSplitterWnd* splitter = DYNAMIC_DOWNCAST(CSplitterWnd, parent);
            if (splitter && splitter->CreateView(row, column, viewClass, CSize(50, 50), nullptr))
                view = splitter->GetPane(row, column);
        }
        // A view that cannot be made fails the layout, as a wrong block does.
        if (!view)
            return -1;
        // An HTML pane navigates at build time only when the layout gave it parameters.
        if (node.view == LayoutView::Html && node.hasParams) {
            if (CCtrlPaletteView* html = HtmlViewOf(view))
                html->Navigate2(ResolveHtmlPath(node.url).c_str());
        }
        // Only nodes with an id enter PaneMap. Pane 0 is the one that command routing, bookmarks
        // and the globe commands use.
        if (node.id != -1)
            PaneMap.emplace(node.id, view);
        return 0;
    }

    auto splitter = std::make_unique<CSplitterEx>();
    BOOL made = topLevel
                    ? splitter->CreateStatic(parent, node.rows, node.cols, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)
                    : splitter->CreateStatic(parent, node.rows, node.cols, WS_CHILD | WS_VISIBLE | WS_BORDER,
                                             DYNAMIC_DOWNCAST(CSplitterWnd, parent)->IdFromRowCol(row, column));
    CSplitterEx* owned = splitter.release();
    // The splitter is recorded before the creation result is checked, so the destructor frees it
    // even when creation failed.
    splitters.push_back(owned);
    if (!made)
        return -1;
    for (size_t i = 0; i < node.cells.size(); ++i) {
        // Cells are laid out row by row. Example: with 2 columns, cell 3 goes to row 1, column 1.
        int cellRow = int(i) / node.cols;
        int cellColumn = int(i) % node.cols;
        if (BuildLayoutNode(node.cells[i], owned, cellRow, cellColumn) != 0)
            return -1;
    }
    // Only the first cols − 1 widths and rows − 1 heights are given. The last column and row get
    // no ideal size here.
    for (int c = 0; c < node.cols - 1; ++c)
        owned->SetColumnInfo(c, node.widths[c], 0);
    for (int r = 0; r < node.rows - 1; ++r)
        owned->SetRowInfo(r, node.heights[r], 0);
    return 0;
}

int CMainFrame::BuildFloatingWindows(const std::vector<FloatingWindowSpec>& windows)
{
    for (const FloatingWindowSpec& spec : windows) {
        auto window = std::make_unique<CFloatFrame>();
        // The view class is set before Create, so the window builds a view of the layout's kind.
        window->SetViewClass(ViewClassOf(spec.view));
        DWORD style = kFloatStyle | (spec.resizable ? MFS_THICKFRAME : 0);
        window->Create(this, style, spec.title.c_str(), spec.rect);
        CFloatFrame* registered = window.get();
        auto inserted = NamedWindowMap.emplace(spec.name, registered);
        if (!inserted.second) {
            // A second window of a name exists but cannot be reached; the frame still owns it.
            duplicateWindows_.push_back(window.release());
        } else {
            window.release();
        }
        // A window whose creation failed gets no content and is not shown, but its object stays
        // owned by the frame.
        if (!registered->m_hWnd)
            continue;
        CView* active = registered->GetActiveView();
        if (spec.view == LayoutView::Html && !spec.url.empty()) {
            if (CCtrlPaletteView* html = HtmlViewOf(active)) {
                // A tool window shown with the frame gets its page once the program is first idle:
                // the main window's page, and the globe it asks for, come first.
                if (spec.visible && html->GetHost())
                    html->GetHost()->LoadAfterStartUp();
                html->Navigate2(ResolveHtmlPath(spec.url).c_str());
            }
        } else if (spec.view == LayoutView::PlanetLabels) {
            // List colours are given only to the locator kinds. HTML windows take their look from
            // their page.
            if (CPlanetLabels* labels = DYNAMIC_DOWNCAST(CPlanetLabels, active))
                labels->SetColors(spec.background, spec.list, spec.edit);
        } else if (spec.view == LayoutView::UserLocator) {
            if (CULocator* locator = DYNAMIC_DOWNCAST(CULocator, active))
                locator->SetColors(spec.background, spec.list, spec.edit);
        }
        // The window is shown only after its content has been set up.
        if (spec.visible)
            registered->ShowWindow(SW_SHOW);
    }
    return 0;
}
