// The small "Now Printing:" dialog with its Cancel button, shown modeless while a page prints.
#pragma once

#include "platform/mfc/dialog.h"

constexpr UINT IDD_PRINT_CANCEL = 101;

// Template 101: "Now Printing:" and a Cancel button, 152 x 73 dialog units.
DialogTemplate PrintCancelDialogTemplate();

class PrintCancelDlg : public CDialog {
public:
    PrintCancelDlg();

    // Creates the window from template 101, registering the template first when the program
    // has not.
    BOOL CreateWindowFor(CWnd* parent);
    BOOL OnInitDialog() override;

    int abortFlag = 0; // 1 when the user asked to stop

protected:
    afx_msg void OnAbort();
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()
};

// The one process-wide progress dialog, kept in the current globe view context; its window exists
// only while a page prints.
PrintCancelDlg& PrintCancelDlgInstance();

// The abort procedure of printer DCs: pumps the queue while no stop was asked for.
BOOL PrintAbortProc(HDC dc, int error);
