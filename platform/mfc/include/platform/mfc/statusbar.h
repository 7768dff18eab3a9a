// CStatusBar: the frame's status bar, a row of panes at the bottom of the frame. Pane 0
// (ID_SEPARATOR) stretches and shows the frame's messages; every other pane is as wide as its
// indicator string (the string resource of its id) measured in the bar's font, and its text comes
// from its update handler at idle time.
#pragma once

#include "platform/mfc/wnd.h"

#include <vector>

constexpr DWORD CBRS_TOP = 0x2000;
constexpr DWORD CBRS_BOTTOM = 0x8000;
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

class CStatusBar : public CWnd {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar() = default;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // One pane per id; FALSE when an id other than ID_SEPARATOR has no indicator string.
    BOOL SetIndicators(const UINT* ids, int count);

    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    int GetCount() const { return int(panes_.size()); }
    void GetItemRect(int index, RECT* rect) const;
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    void GetPaneText(int index, CString& text) const { text = GetPaneText(index); }
    // The bar's height (for the frame's layout).
    int GetHeight() const;

    // Sets the pane edges from the bar's width.
    void LayoutPanes();
    // Runs the update handlers of the panes through `target` (the frame).
    void OnUpdateCmdUI(CWnd* target, BOOL disableIfNoHandler);

    // Width of a text in the bar's font plus the pane's margins.
    int PaneWidthFor(LPCSTR text) const;

protected:
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT type, int cx, int cy);

    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        CString text;
    };
    std::vector<Pane> panes_;
    void PushText(int index);

    DECLARE_MESSAGE_MAP()
};
