// CDialog: modal and modeless dialogs made from registered templates, with data exchange between
// members and controls (DoDataExchange with DDX_Text and DDX_Control).
#pragma once

#include "platform/mfc/wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate; // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
    // The control's handle; a missing control is a programming error reported as a resource exception.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
    // Stops the exchange (UpdateData returns FALSE) after the focus went to the last control.
    [[noreturn]] void Fail();

private:
    HWND last_ = nullptr;
};

// Text of a control and a member. Towards the control the text is written only when it differs, so
// a control's own notifications (EN_CHANGE) do not fire for an unchanged value.
void DDX_Text(CDataExchange* dx, int id, CString& value);
// Numbers; a text that is no number fails the exchange after a message box.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
// Binds the control window to a member object (once; later exchanges leave it).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modal: runs the dialog and returns how it ended (IDOK, IDCANCEL, EndDialog's value), or -1
    // when there is no template or the dialog could not be made.
    virtual INT_PTR DoModal();
    // Modeless: creates the dialog window; FALSE when there is no template.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    // Called once the controls exist: exchanges the members into them; TRUE gives the focus to the
    // first tab stop.
    virtual BOOL OnInitDialog();
    // IDOK: exchanges the controls into the members and ends with IDOK when that succeeds.
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* msg) override;
    // The first control that takes the focus, for a dialog that sets it itself.
    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    // A template given in code instead of by id.
    const DialogTemplate* m_lpDialogTemplate = nullptr;
    // The template this dialog is made from, with `style` added for form views; null when missing.
    const DialogTemplate* FindTemplate() const;
    friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    BOOL modal_ = FALSE;

    DECLARE_MESSAGE_MAP()
};

// The dialog procedure of framework dialogs: attaches the object when the dialog starts and then
// routes the dialog's messages through it.
INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
