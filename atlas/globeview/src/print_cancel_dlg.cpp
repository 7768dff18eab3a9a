// The print progress dialog ("Now Printing:"), its template and the abort procedure of printer DCs.
#include "globeview/print_cancel_dlg.h"

#include "globeview/globe_view_context.h"
#include "platform/mfc/resources.h"
#include "platform/winctl.h"

DialogTemplate PrintCancelDialogTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 152;
    t.cy = 73;
    t.caption = "Mappelon";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.items = {
        Control(WC_STATIC, "Now Printing:", -1, SS_LEFT, 53, 15, 59, 8),
        Control(WC_BUTTON, "Cancel", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 49, 33, 50, 14),
    };
    return t;
}

BEGIN_MESSAGE_MAP(PrintCancelDlg, CDialog)
    ON_BN_CLICKED(IDCANCEL, OnAbort)
END_MESSAGE_MAP()

PrintCancelDlg::PrintCancelDlg() = default;

BOOL PrintCancelDlg::CreateWindowFor(CWnd* parent)
{
    if (!mfc::FindDialog(IDD_PRINT_CANCEL)) {
        mfc::RegisterDialog(IDD_PRINT_CANCEL, PrintCancelDialogTemplate());
    }
    return Create(IDD_PRINT_CANCEL, parent);
}

BOOL PrintCancelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Centred over the parent (the screen without one), keeping its size.
    RECT own{};
    ::GetWindowRect(m_hWnd, &own);
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND parent = ::GetParent(m_hWnd);
    if (parent) {
        ::GetWindowRect(parent, &over);
    }
    const int w = own.right - own.left;
    const int h = own.bottom - own.top;
    ::SetWindowPos(m_hWnd, nullptr, over.left + (over.right - over.left - w) / 2,
                   over.top + (over.bottom - over.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
    if (menu) {
        ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    return TRUE;
}

void PrintCancelDlg::OnAbort() { abortFlag = 1; }

void PrintCancelDlg::OnCancel()
{
    // Escape asks to stop as the button does; the window stays until the job's clean-up.
    abortFlag = 1;
}

PrintCancelDlg& PrintCancelDlgInstance() { return TheGlobeViewContext().printCancelDlg; }

BOOL PrintAbortProc(HDC, int)
{
    PrintCancelDlg& dialog = PrintCancelDlgInstance();
    MSG msg;
    while (!dialog.abortFlag && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program is closing: stop the job and leave the quit for the main loop.
            ::PostQuitMessage(int(msg.wParam));
            dialog.abortFlag = 1;
            break;
        }
        if (!dialog.m_hWnd || !::IsDialogMessage(dialog.m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    return dialog.abortFlag ? FALSE : TRUE;
}
