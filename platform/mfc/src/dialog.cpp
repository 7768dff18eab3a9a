// Dialogs from registered templates, modal and modeless, and data exchange with their controls.
#include "platform/mfc/dialog.h"

#include "platform/mfc/app.h"
#include "platform/mfc/exception.h"
#include "platform/mfc/resources.h"
#include "state.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// Runs dialogs built from templates, modal ones through the system dialog loop and modeless ones
// through the application's message loop, and moves data between members and controls. DoModal and
// Create both pass the object as the creation parameter, and AfxDlgProc binds it to the window on
// WM_INITDIALOG before calling OnInitDialog, which loads the controls through UpdateData(FALSE).
// OnOK reads them back with UpdateData(TRUE) and ends the dialog only when that succeeds. The DDX
// functions find each control through CDataExchange, which remembers the last one so that a
// rejected value can return the focus to it before throwing.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    // Every other message returns FALSE so the dialog manager's default handling applies.
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    // With no object, or a window already bound to one, nothing is attached; TRUE lets the manager
    // set the default focus.
    if (!dialog || CWnd::FromHandlePermanent(hwnd))
        return TRUE;
    // From here on every message of the dialog passes through the object first; what its map leaves
    // goes on to the dialog manager.
    if (!dialog->SubclassWindow(hwnd))
        return TRUE;
    // The rectangle taken before OnInitDialog shows afterwards whether initialisation moved or
    // resized the window.
    RECT placed{};
    ::GetWindowRect(hwnd, &placed);
    INT_PTR result = TRUE;
    try {
        result = dialog->OnInitDialog();
    } catch (CException* e) {
        AfxReportException(e);
        e->Delete();
    }
    // A top-level dialog that its initialisation left where the template put it opens centred over
    // its owner, as desktop dialogs do.
    RECT now{};
    if (::IsWindow(hwnd) && !(::GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && ::GetWindowRect(hwnd, &now) &&
        now.left == placed.left && now.top == placed.top && now.right == placed.right && now.bottom == placed.bottom)
        dialog->CenterWindow();
    return result;
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    // A modeless dialog object that goes first takes its window with it (CWnd's destructor).
}

const DialogTemplate* CDialog::FindTemplate() const
{
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    return mfc::FindDialog(m_nIDTemplate);
}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* tmpl = FindTemplate();
    // With no template, or a window already open on this object, -1 is returned and nothing is
    // shown.
    if (!tmpl || m_hWnd)
        return -1;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        // Without a parent the main window owns the dialog, or failing that the active window.
        owner = main ? main->m_hWnd : ::GetActiveWindow();
    }
    // modal_ decides both how EndDialog closes the window and whether PreTranslateMessage runs the
    // dialog manager, so it is set exactly for the length of the modal loop.
    modal_ = TRUE;
    INT_PTR result = ::DialogBoxIndirectParam(nullptr, tmpl, owner, &AfxDlgProc, reinterpret_cast<LPARAM>(this));
    modal_ = FALSE;
    // The modal loop has destroyed the window by now; the handle is detached so the object can be
    // run again.
    if (m_hWnd)
        Detach();
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    if (templateId)
        m_nIDTemplate = templateId;
    if (parent)
        m_pParentWnd = parent;
    const DialogTemplate* tmpl = FindTemplate();
    if (!tmpl)
        return FALSE;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    HWND hwnd = ::CreateDialogIndirectParam(nullptr, tmpl, owner, &AfxDlgProc, reinterpret_cast<LPARAM>(this));
    // Success also needs the object to have been bound in AfxDlgProc, so a window that was not
    // subclassed counts as failure.
    return hwnd != nullptr && m_hWnd == hwnd;
}

void CDialog::EndDialog(int result)
{
    // A modal dialog must end through the dialog manager so its loop returns result; a modeless
    // one is destroyed and result is not used.
    if (modal_)
        ::EndDialog(m_hWnd, result);
    else
        DestroyWindow();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When UpdateData reports failure the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // Modal dialogs run the dialog manager in their own loop; modeless ones get it here.
    if (!modal_ && m_hWnd && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
        return ::IsDialogMessage(m_hWnd, msg);
    return FALSE;
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

// With lParam FALSE, wParam 0 moves to the next control and 1 to the previous one.
void CDialog::NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, FALSE); }

void CDialog::PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, FALSE); }

// ---------------------------------------------------------------------------------------------
// Data exchange

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    // A missing control ID throws a resource exception instead of handing back a null handle.
    if (!control)
        AfxThrowResourceException();
    // Kept so that Fail can return the focus to the control whose data was just read.
    last_ = control;
    return control;
}

void CDataExchange::Fail()
{
    // Focus moves only while saving, since only then was the user's input rejected.
    if (m_bSaveAndValidate && last_)
        ::SetFocus(last_);
    AfxThrowUserException();
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    CString current;
    CWnd::FromHandle(control)->GetWindowText(current);
    // Loading writes only when the text differs, so an edit that already shows the value is not
    // reset.
    if (dx->m_bSaveAndValidate)
        value = current;
    else if (current != value)
        ::SetWindowText(control, value);
}

template <class T> static void ExchangeNumber(CDataExchange* dx, int id, T& value, bool isSigned)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        CString text;
        if (isSigned)
            text.Format("%d", int(value));
        else
            text.Format("%u", unsigned(value));
        CString current;
        CWnd::FromHandle(control)->GetWindowText(current);
        if (current != text)
            ::SetWindowText(control, text);
        return;
    }
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    text.Trim();
    char* end = nullptr;
    errno = 0;
    // Parsing into long long lets values outside int or UINT be caught; e.g. "4294967296" parses
    // but fails the UINT check, and " 42 " passes after Trim.
    long long parsed = std::strtoll(text, &end, 10);
    // Text counts only when it is not empty, fully consumed by strtoll and within long long; "12a"
    // stops at 'a' and fails.
    bool ok = !text.IsEmpty() && end && *end == '\0' && errno == 0;
    if (ok && isSigned)
        ok = parsed >= INT_MIN && parsed <= INT_MAX;
    if (ok && !isSigned)
        ok = parsed >= 0 && parsed <= UINT_MAX;
    if (!ok) {
        AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    // Fail throws, so this assignment only runs for a value already checked to fit T.
    value = T(parsed);
}

void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeNumber(dx, id, value, true); }

void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeNumber(dx, id, value, false); }

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // A control object that already has a window keeps it, so running data exchange again does not
    // subclass twice.
    if (control.m_hWnd)
        return;
    HWND item = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(item))
        AfxThrowResourceException();
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = int(::SendMessage(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(control, BM_SETCHECK, WPARAM(value), 0);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = int(::SendMessage(control, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(control, LB_SETCURSEL, WPARAM(index), 0);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = int(::SendMessage(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(control, CB_SETCURSEL, WPARAM(index), 0);
}
