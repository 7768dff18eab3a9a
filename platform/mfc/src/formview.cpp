// Form views: a child dialog from a template that behaves as a view.
#include "platform/mfc/formview.h"

#include "platform/mfc/frame.h"
#include "platform/mfc/resources.h"

IMPLEMENT_DYNAMIC(CFormView, CView)

namespace {

INT_PTR FormDialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* form = reinterpret_cast<CFormView*>(lParam);
    if (form && !CWnd::FromHandlePermanent(hwnd))
        form->SubclassWindow(hwnd);
    return FALSE; // the form decides about the focus in OnInitialUpdate
}

// A key an edit control uses for its text (select all, copy, cut, paste, undo) while the key goes to
// an edit: the edit keeps it rather than a frame's accelerator of the same key.
bool IsEditingKey(const MSG* msg)
{
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR && msg->message != WM_KEYUP)
        return false;
    if (!(::SendMessage(msg->hwnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        return false;
    bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (msg->message == WM_CHAR)
        return ctrl; // the control characters those keys make
    switch (msg->wParam) {
    case 'A':
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
        return ctrl;
    case VK_INSERT:
        return ctrl || shift;
    case VK_DELETE:
        return shift;
    default:
        return false;
    }
}

} // namespace

CFormView::CFormView(UINT templateId) : m_nIDHelp(templateId), templateId_(templateId) {}

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id, CCreateContext* context)
{
    const DialogTemplate* found = mfc::FindDialog(templateId_);
    if (!found || !parent || m_hWnd) {
        PostNcDestroy();
        return FALSE;
    }
    DialogTemplate form = *found;
    // A form is a child window without the dialog's frame; it keeps the template's controls and font.
    form.style = (found->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_BORDER |
                                   WS_VISIBLE | WS_DISABLED)) |
                 WS_CHILD | (style & (WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
    form.exStyle = found->exStyle & ~WS_EX_DLGMODALFRAME;
    // A view's border is drawn as a sunken client edge, as for other views.
    if (style & WS_BORDER)
        form.exStyle |= WS_EX_CLIENTEDGE;
    form.caption.clear();
    form.x = form.y = 0;
    m_pCreateContext = context;
    HWND hwnd =
        ::CreateDialogIndirectParam(nullptr, &form, parent->m_hWnd, &FormDialogProc, reinterpret_cast<LPARAM>(this));
    if (!hwnd || m_hWnd != hwnd) {
        if (hwnd)
            ::DestroyWindow(hwnd);
        PostNcDestroy();
        return FALSE;
    }
    SetDlgCtrlID(int(id));
    // The dialog's creation ran before this object was attached: it hears of it now, so that views
    // join their document and derived forms do their own creation work.
    CREATESTRUCT cs;
    cs.lpCreateParams = context;
    cs.hwndParent = parent->m_hWnd;
    cs.style = LONG(form.style);
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(); // the view deletes itself
        return FALSE;
    }
    ::SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* msg)
{
    if (CView::PreTranslateMessage(msg))
        return TRUE;
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    // Frames first: the dialog manager would otherwise take their accelerator keys. An edit's own
    // keys stay with the edit.
    for (CFrameWnd* frame = GetParentFrame(); frame && !IsEditingKey(msg); frame = frame->GetParentFrame()) {
        if (frame->PreTranslateMessage(msg))
            return TRUE;
    }
    return ::IsDialogMessage(m_hWnd, msg);
}
