// Views: creation inside a frame or splitter cell, painting through OnDraw, activation, and the
// document link.
#include "platform/mfc/view.h"

#include "platform/mfc/doc.h"
#include "platform/mfc/frame.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CView::CView() = default;

// A view still linked to a document unlinks itself, so the document keeps no pointer to it.
CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AFX_WND_CLASS;
    // A view's border is drawn as a sunken client edge.
    if (cs.style & WS_BORDER) {
        cs.style &= ~LONG(WS_BORDER);
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    }
    return TRUE;
}

// The create context arrives as the creation parameter, which CWnd::Create passes through. When
// the context names a document, the view joins that document.
int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

// The frame's active view is cleared first, so the frame keeps no pointer to a window that is
// being destroyed.
void CView::OnDestroy()
{
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// The view deletes itself after its last message, so it must be allocated with new and not used
// once its window is gone.
void CView::PostNcDestroy() { delete this; }

// OnPrepareDC runs before OnDraw so that a derived view can set up the DC it draws into.
void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, void*) {}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL activate, CView* activated, CView*)
{
    if (activate && activated == this) {
        // Take the focus when the frame is the active window (not when another window holds it).
        CFrameWnd* frame = GetParentFrame();
        HWND active = ::GetActiveWindow();
        if (frame && (active == frame->m_hWnd || ::IsChild(active, m_hWnd)))
            SetFocus();
    }
}

// A click that activates the view also makes it the frame's active view, unless the default
// handling refused activation.
int CView::OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message)
{
    int result = CWnd::OnMouseActivate(topLevel, hitTest, message);
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* frame = GetParentFrame()) {
        if (frame->GetActiveView() != this)
            frame->SetActiveView(this);
    }
    return result;
}

// Commands the view's own maps do not handle go on to its document, if it has one.
BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}
