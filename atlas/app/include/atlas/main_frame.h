// The atlas's main frame: the client area built from the layout (panes and splitters), the floating
// tool windows by name, the status bar, the menus and their commands, and the bookmarks.
//
// Pane 0 is the main pane: every command is offered to it first, and when it holds a globe view
// that view is the one the menus, the status bar and the bookmarks work on.
#pragma once

#include "atlas/bookmarks.h"
#include "atlas/layout_model.h"
#include "atlas/pending_command.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/statusbar.h"

#include <map>
#include <string>
#include <vector>

class C3dView;
class CCtrlPaletteView;
class CFloatFrame;
class CMenu;
class CSplitterEx;

class CMainFrame : public CFrameWnd, public PendingCommandTarget {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    std::vector<CSplitterEx*> splitters; // owned, in creation order
    BookmarkLists bookmarks;             // titles and records, index for index
    int fixedBookmarkItems = 0;
    int bookmarksMenuPosition = 0;
    bool hasBookmarksMenu = false;
    CStatusBar statusBar;
    std::string infoPage = "mars\\rubrivo.htm";
    std::map<int, CWnd*> PaneMap;                       // not owned
    std::map<std::string, CFloatFrame*> NamedWindowMap; // owned; upper-case names
    int milesFlag = 0;
    int decimalCoords = 0;
    COLORREF scaleColour = RGB(255, 0, 0);

    // Named windows (names are upper-cased; an unknown name does nothing or answers as stated).
    void ShowNamedWindow(const std::string& name, BOOL show);
    CFloatFrame* FindNamedWindow(const std::string& name) const;
    // The active view of the named window when the window exists and the view is a V, else null.
    template <class V> V* NamedView(const std::string& name) const
    {
        return DYNAMIC_DOWNCAST(V, NamedWindowView(name));
    }
    CView* NamedWindowView(const std::string& name) const;
    BOOL IsNamedWindowVisible(const std::string& name) const;
    void NavigateNamedWindow(const std::string& name, const std::string& url) override;
    void WriteNamedWindowHtml(const std::string& name, const std::string& html);

    // Panes.
    void NavigatePane(short pane, const std::string& url) override;
    void LoadURLMainWindow(const std::string& url);
    void ReplacePaneView(int pane, CRuntimeClass* viewClass);
    void RefreshLocators();
    void OnFloatFrameClosed(CFloatFrame* window);
    void LoadGlobeInPane(int pane, const std::vector<PGParam>& params) override;
    // The globe view in pane 0, or null.
    C3dView* GlobePane() const;

    // Bookmarks.
    BookmarkRecord CaptureBookmark(int pane) const;
    void GoToBookmark(const BookmarkRecord& record);
    BOOL AddBookmark(const std::string& title, const BookmarkRecord& record);
    void DeleteBookmark(int index);
    BOOL SaveBookmarks(const std::string& name) const;
    BOOL LoadBookmarks(const std::string& name);
    int AppendBookmarkItems(int first, CMenu* popup);
    // Deletes the bookmark entries of the Bookmarks menu and appends them again.
    void RebuildBookmarkItems();

    // Layout.
    int BuildLayoutNode(const LayoutNode& node, CWnd* parent, int row, int column);
    int BuildFloatingWindows(const std::vector<FloatingWindowSpec>& windows);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;

    // Whether a frame object is still alive (the framework deletes a frame whose window goes).
    static bool IsLive(const CMainFrame* frame);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnClose();
    afx_msg void OnViewGlobeControl();
    afx_msg void OnUpdateViewGlobeControl(CCmdUI* ui);
    afx_msg void OnViewLocator();
    afx_msg void OnUpdateViewLocator(CCmdUI* ui);
    afx_msg void OnViewMeasureTool();
    afx_msg void OnUpdateViewMeasureTool(CCmdUI* ui);
    afx_msg void OnHomePage();
    afx_msg void OnUpdateGlobePane(CCmdUI* ui);
    afx_msg void OnAddUserLabel();
    afx_msg void OnUpdateAddUserLabel(CCmdUI* ui);
    afx_msg void OnViewUserLabels();
    afx_msg void OnUpdateViewUserLabels(CCmdUI* ui);
    afx_msg void OnShowInfo();
    afx_msg void OnAddBookmark();
    afx_msg void OnUpdateAddBookmark(CCmdUI* ui);
    afx_msg void OnDeleteBookmark();
    afx_msg void OnUpdateDeleteBookmark(CCmdUI* ui);
    afx_msg void OnBookmark(UINT id);
    afx_msg void OnUpdateCoords(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    // The HTML view a pane or floating window holds, or null.
    static CCtrlPaletteView* HtmlViewOf(CWnd* window);

    // Floating windows whose name an earlier window took: owned, not reachable by name.
    std::vector<CFloatFrame*> duplicateWindows_;
};
