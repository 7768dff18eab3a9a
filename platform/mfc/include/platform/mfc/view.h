// CView: a window that shows a document inside a frame or a splitter cell. Views are made by class
// (dynamic creation) through a creation context, delete themselves when their window goes, and
// receive commands from their frame before the frame itself.
#pragma once

#include "platform/mfc/wnd.h"

class CDocument;
class CFrameWnd;

// What a frame or splitter needs to make a view: its class and document.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    void* m_pNewDocTemplate = nullptr;
    class CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override; // leaves its document, which goes with its last view

    CDocument* GetDocument() const { return m_pDocument; }
    // Called once after the view is made and placed; by default OnUpdate.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnPrepareDC(CDC* dc, void* printInfo = nullptr);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    // Commands go to the view, then to its document.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);

    CDocument* m_pDocument = nullptr;
    friend class CDocument;

    DECLARE_MESSAGE_MAP()
};
