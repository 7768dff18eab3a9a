// The status bar over the window manager's status control: pane widths and texts kept here, the
// control draws them.
#include "platform/mfc/statusbar.h"

#include "platform/mfc/app.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/resources.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CStatusBar, CWnd)

BEGIN_MESSAGE_MAP(CStatusBar, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Initial height only: Create puts the bar this many pixels above the bottom of the parent's
// client area, across its full width. GetHeight reads the real height afterwards.
constexpr int kBarHeight = 20;
// Room around a pane's text: 3 pixels before it, 2 after, and 2 between panes (the control's look).
constexpr int kPaneMargin = 7;

// A pane's update requests act on the pane.
class StatusCmdUI : public CCmdUI {
public:
    // Called when an update handler enables or disables the pane. It flips SBPS_DISABLED and
    // records the call in m_bEnableChanged. The pane is rewritten only when the style really
    // changes, so repeated idle updates send no extra SB_SETTEXT.
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(int(m_nIndex));
        UINT changed = on ? style & ~SBPS_DISABLED : style | SBPS_DISABLED;
        if (changed != style)
            bar->SetPaneStyle(int(m_nIndex), changed);
    }
    // A checked pane is shown popped out: a nonzero check sets SBPS_POPOUT and zero clears it. The
    // pane is again rewritten only on a change.
    void SetCheck(int check) override
    {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(int(m_nIndex));
        UINT changed = check ? style | SBPS_POPOUT : style & ~SBPS_POPOUT;
        if (changed != style)
            bar->SetPaneStyle(int(m_nIndex), changed);
    }
    void SetText(LPCSTR text) override { static_cast<CStatusBar*>(m_pOther)->SetPaneText(int(m_nIndex), text); }
};

} // namespace

// Fails when there is no parent or this object already has a window. The id goes in the menu slot
// of CreateWindowEx, which for a child is its control id. SubclassWindow attaches the control so
// its messages reach the message map; if that fails, the new window is destroyed.
BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    if (!parent || m_hWnd)
        return FALSE;
    RECT pc{};
    parent->GetClientRect(&pc);
    // The bar's own style bits are the framework's; the window gets the window styles only.
    DWORD windowStyle = (style & ~(CBRS_TOP | CBRS_BOTTOM)) | WS_CHILD;
    HWND hwnd = ::CreateWindowEx(0, STATUSCLASSNAME, "", windowStyle, 0, pc.bottom - kBarHeight, pc.right, kBarHeight,
                                 parent->m_hWnd, reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    if (!hwnd)
        return FALSE;
    if (!SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    return TRUE;
}

// The width is the text's extent in the control's font, or in the stock GUI font when the control
// has none, plus kPaneMargin. Without a DC only the margin is returned. The old font is put back
// before the DC is released.
int CStatusBar::PaneWidthFor(LPCSTR text) const
{
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return kPaneMargin;
    HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size.cx + kPaneMargin;
}

// Replaces every pane at once. A separator gets SBPS_NOBORDERS and no text, and a separator at
// index 0 also stretches. Other ids take their text and width from the string table. An id without
// a string leaves its pane empty and makes the result FALSE, but the new panes are still
// installed, laid out and pushed.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    if (!m_hWnd || !ids || count <= 0)
        return FALSE;
    std::vector<Pane> panes(static_cast<size_t>(count));
    BOOL ok = TRUE;
    for (int i = 0; i < count; ++i) {
        Pane& p = panes[size_t(i)];
        p.id = ids[i];
        if (p.id == ID_SEPARATOR) {
            p.style = i == 0 ? SBPS_STRETCH | SBPS_NOBORDERS : SBPS_NOBORDERS;
            continue;
        }
        CString indicator;
        if (!indicator.LoadString(p.id)) {
            ok = FALSE;
            continue;
        }
        p.width = PaneWidthFor(indicator);
        p.text = indicator;
    }
    panes_ = std::move(panes);
    LayoutPanes();
    for (int i = 0; i < count; ++i)
        PushText(i);
    return ok;
}

int CStatusBar::GetHeight() const
{
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    return r.bottom - r.top;
}

// Turns pane widths into the right edges that SB_SETPARTS takes. Only the first SBPS_STRETCH pane
// stretches; any later one counts as fixed. The stretching pane gets whatever the fixed panes
// leave, never below zero. Example: client width 400, panes stretch, 60 and 50 give fixed 110 and
// edges 290, 350, 400.
void CStatusBar::LayoutPanes()
{
    if (!m_hWnd || panes_.empty())
        return;
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    int fixed = 0;
    int stretch = -1;
    for (size_t i = 0; i < panes_.size(); ++i) {
        if ((panes_[i].style & SBPS_STRETCH) && stretch < 0)
            stretch = int(i);
        else
            fixed += panes_[i].width;
    }
    std::vector<int> edges(panes_.size());
    int x = 0;
    for (size_t i = 0; i < panes_.size(); ++i) {
        int width = int(i) == stretch ? std::max<int>(0, c.right - fixed) : panes_[i].width;
        x += width;
        edges[i] = x;
    }
    ::SendMessage(m_hWnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void CStatusBar::PushText(int index)
{
    const Pane& p = panes_[size_t(index)];
    // A disabled pane shows no text.
    const char* shown = (p.style & SBPS_DISABLED) ? "" : static_cast<LPCSTR>(p.text);
    ::SendMessage(m_hWnd, SB_SETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(shown));
}

int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id)
            return int(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const { return index >= 0 && index < GetCount() ? panes_[size_t(index)].id : 0; }

// The rectangle is rebuilt from the control's own part edges. Left is the previous pane's right
// edge, or 0 for the first pane, and the height is the full client height. An index out of range
// gives an empty rectangle.
void CStatusBar::GetItemRect(int index, RECT* rect) const
{
    *rect = RECT{};
    if (index < 0 || index >= GetCount())
        return;
    std::vector<int> edges(panes_.size());
    ::SendMessage(m_hWnd, SB_GETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    rect->left = index == 0 ? 0 : edges[size_t(index) - 1];
    rect->right = edges[size_t(index)];
    rect->top = 0;
    rect->bottom = c.bottom;
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    if (index < 0 || index >= GetCount()) {
        id = 0, style = 0, width = 0;
        return;
    }
    const Pane& p = panes_[size_t(index)];
    id = p.id, style = p.style, width = p.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetCount())
        return;
    Pane& p = panes_[size_t(index)];
    p.id = id, p.style = style, p.width = width;
    LayoutPanes();
    PushText(index);
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    return index >= 0 && index < GetCount() ? panes_[size_t(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style)
{
    if (index < 0 || index >= GetCount())
        return;
    panes_[size_t(index)].style = style;
    PushText(index);
}

// The trailing BOOL is ignored. Setting the text the pane already has sends nothing and still
// returns TRUE.
BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    Pane& p = panes_[size_t(index)];
    CString value(text);
    if (p.text == value)
        return TRUE;
    p.text = value;
    PushText(index);
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? panes_[size_t(index)].text : CString();
}

// Runs the update handlers of each non-separator pane through one StatusCmdUI bound to this bar.
// m_nIndexMax holds the pane count at the start.
void CStatusBar::OnUpdateCmdUI(CWnd* target, BOOL disableIfNoHandler)
{
    StatusCmdUI ui;
    ui.m_pOther = this;
    ui.m_nIndexMax = UINT(panes_.size());
    for (size_t i = 0; i < panes_.size(); ++i) {
        if (panes_[i].id == ID_SEPARATOR)
            continue;
        ui.m_nID = panes_[i].id;
        ui.m_nIndex = UINT(i);
        ui.DoUpdate(target, disableIfNoHandler);
        // The check reads the live panes_, so a handler that installed fewer indicators ends the
        // loop instead of reading past them.
        if (i >= panes_.size()) // a handler may have changed the indicators
            break;
    }
}

// A hidden bar is not updated. Handlers are looked up in the parent frame, or in the plain parent
// when there is no frame. wParam is passed on as disableIfNoHandler.
LRESULT CStatusBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!IsWindowVisible())
        return 0;
    CWnd* target = GetParentFrame();
    if (!target)
        target = GetParent();
    if (target)
        OnUpdateCmdUI(target, BOOL(wParam));
    return 0;
}

void CStatusBar::OnSize(UINT, int, int)
{
    Default(); // the control keeps to its parent's bottom
    // The control's width may have changed, so the stretching pane is recomputed.
    LayoutPanes();
}
