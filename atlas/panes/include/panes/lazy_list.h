// CLList: a list box for lists too long for the system one. It holds no items: it draws the rows it
// needs from an IndexQuery by ordinal, keeps one selected row, scrolls with a vertical bar, posts
// list-box notifications (LBN_SELCHANGE, LBN_DBLCLK) to its parent, takes its colours from the
// parent's WM_CTLCOLORLISTBOX answer and shows over-wide rows whole in a title tip.
#pragma once

#include "kwdindex/keyword_index.h"
#include "panes/title_tip.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/wnd.h"

#include <string>

class CLList : public CWnd {
public:
    CLList();
    ~CLList() override;

    // Binds `source` (may be null; not owned) and selects `selection` (0 when out of range).
    void SetSource(IndexQuery* source, int selection);
    int GetCurSel() const { return selection_; }
    // Selects row i (clamped; -1 on an empty list) and scrolls it into view; no notification.
    void SetCurSel(int i);
    // Row i's text into `buffer` (at most capacity - 1 characters); its length, 0 for no row.
    int GetItemText(int i, char* buffer, int capacity);
    // Row i's text, up to 4095 characters.
    void GetItemText(int i, std::string& text);

    int GetCount() const { return count_; }
    int GetTopIndex() const { return top_; }
    int GetRowHeight() const { return rowHeight_; }
    int VisibleRows() const { return visibleRows_; }
    int FullRows() const { return fullRows_; }
    CTitleTip& TitleTip() { return tip_; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT key, UINT repeat, UINT flags);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnSetFont(WPARAM font, LPARAM redraw);
    afx_msg LRESULT OnGetFont(WPARAM, LPARAM);
    afx_msg LRESULT OnCtlColorListBox(WPARAM dc, LPARAM window);
    DECLARE_MESSAGE_MAP()

private:
    void Measure(int clientHeight);
    void UpdateScrollBar();
    void SetScrollPosition();
    void Repaint();
    void Notify(WORD code);
    RECT FocusRect() const;
    void DrawFocus(HDC dc);
    // Keeps the selection in view: rule A scrolls down to it, rule B up to it.
    void ScrollDownToSelection();
    void ScrollUpToSelection();

    IndexQuery* source_ = nullptr;
    int count_ = 0;
    int top_ = 0;
    int selection_ = 0;
    int visibleRows_ = 0;
    int fullRows_ = 0;
    int rowHeight_ = 10;
    int charWidth_ = 6;
    HFONT font_ = nullptr;
    CTitleTip tip_;
};
