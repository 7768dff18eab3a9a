// Floating tool windows: view-class changes, the saved rectangle, closing as hiding.
#include "atlas/float_frame.h"

#include "atlas/main_frame.h"
#include "platform/mfc/app.h"
#include "platform/mfc/doc.h"

IMPLEMENT_DYNAMIC(CFloatFrame, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CFloatFrame, CMiniFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CFloatFrame::CFloatFrame() = default;

CFloatFrame::~CFloatFrame()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CFloatFrame::Create(CWnd* parent, DWORD style, LPCSTR title, const RECT& rect)
{
    if (firstCreate_) {
        savedRect_ = rect;
        firstCreate_ = FALSE;
    }
    return CMiniFrameWnd::Create(nullptr, title, style, savedRect_, parent, 0);
}

void CFloatFrame::PostNcDestroy() {}

CView* CFloatFrame::MakeView(CRuntimeClass* viewClass, CDocument* document)
{
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    context.m_pCurrentDoc = document;
    context.m_pCurrentFrame = this;
    CWnd* made = CreateView(&context, AFX_IDW_PANE_FIRST);
    return DYNAMIC_DOWNCAST(CView, made);
}

int CFloatFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMiniFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!viewClass_)
        return 0;
    CDocument* document = new CDocument;
    document->m_bAutoDelete = FALSE;
    CView* view = MakeView(viewClass_, document);
    if (document->GetViewCount() == 0) {
        delete document;
        return -1;
    }
    document->m_bAutoDelete = TRUE;
    if (!view)
        return -1;
    view->OnInitialUpdate();
    SetActiveView(view, TRUE);
    return 0;
}

void CFloatFrame::OnDestroy()
{
    GetWindowRect(&savedRect_);
    SetActiveView(nullptr, FALSE);
    CMiniFrameWnd::OnDestroy();
}

void CFloatFrame::SetViewClass(CRuntimeClass* viewClass)
{
    viewClass_ = viewClass;
    if (!m_hWnd)
        return;
    CView* old = GetActiveView();
    if (old && viewClass && old->IsKindOf(viewClass))
        return;
    CDocument* document = nullptr;
    if (old) {
        old->SetDlgCtrlID(0);
        document = old->GetDocument();
    }
    if (!document)
        document = new CDocument;
    // The document goes with its last view; while views change hands it is kept, and freed at the
    // end only when no view holds it.
    BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE;
    if (viewClass) {
        if (CView* view = MakeView(viewClass, document)) {
            view->OnInitialUpdate();
            SetActiveView(view, TRUE);
            RecalcLayout(TRUE);
        }
    }
    if (old) {
        if (GetActiveView() == old)
            SetActiveView(nullptr, FALSE);
        old->DestroyWindow();
    }
    if (document->GetViewCount() == 0)
        delete document;
    else
        document->m_bAutoDelete = autoDelete;
}

void CFloatFrame::OnSysCommand(UINT command, LPARAM lParam)
{
    // The close box and Alt+F4 both only hide: the window keeps its place, view and page for the
    // rest of the run, and the frame switches off what the window drove.
    if ((command & 0xFFF0) == SC_CLOSE) {
        ShowWindow(SW_HIDE);
        if (CMainFrame* frame = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd()))
            frame->OnFloatFrameClosed(this);
        return;
    }
    CMiniFrameWnd::OnSysCommand(command, lParam);
}
