// A floating tool window of the layout: a mini frame holding one view whose class can change at
// run time, hidden (not destroyed) by its close box and by Alt+F4, and remembering its rectangle.
#pragma once

#include "platform/mfc/miniframe.h"

class CFloatFrame : public CMiniFrameWnd {
    DECLARE_DYNAMIC(CFloatFrame)
public:
    CFloatFrame();
    ~CFloatFrame() override;

    // Creates the window hidden with the saved rectangle (the given one at the first call), owned
    // by `parent`.
    BOOL Create(CWnd* parent, DWORD style, LPCSTR title, const RECT& rect);
    // Gives the window a view of that class (null: none); before creation it only records the class.
    void SetViewClass(CRuntimeClass* viewClass);
    CRuntimeClass* ViewClass() const { return viewClass_; }
    const RECT& SavedRect() const { return savedRect_; }

    // The object outlives its window: the main frame deletes it.
    void PostNcDestroy() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnSysCommand(UINT command, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // A view of the class as the client view, sharing `document`; null when it cannot be made.
    CView* MakeView(CRuntimeClass* viewClass, CDocument* document);

    RECT savedRect_ = {0, 0, 0, 0};
    BOOL firstCreate_ = TRUE;
    CRuntimeClass* viewClass_ = nullptr;
};
