// CFormView: a view whose window is a child dialog made from a registered template, with data
// exchange and the dialog manager's keys. The frames' accelerators see a key before the form does
// (the form's own frame first, the main frame last).
#pragma once

#include "platform/mfc/view.h"

class CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT templateId);
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}
    BOOL PreTranslateMessage(MSG* msg) override;

    UINT m_nIDHelp = 0;

protected:
    UINT templateId_ = 0;
    CCreateContext* m_pCreateContext = nullptr;
};
