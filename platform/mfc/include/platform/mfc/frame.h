// CFrameWnd: a frame window with a menu, accelerators, an optional status bar and a client area
// that holds one view or splitter (id AFX_IDW_PANE_FIRST). The frame keeps the active view and
// routes commands: active view (then its document), the frame, the application.
#pragma once

#include "platform/mfc/view.h"

class CStatusBar;

// Frame style bits the framework reads (the window manager ignores them).
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame from resource `resourceId`: the title (the string's text before any "\n"),
    // the menu, the accelerator table and the icon. FALSE when the window could not be made (the
    // object has then deleted itself only if its window was created and destroyed again).
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCSTR menuName = nullptr,
                        DWORD exStyle = 0, CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Builds the client area; by default a view of the context's class.
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    // Makes a view (or any window class) from the context as a child of the frame.
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

    CView* GetActiveView() const { return m_pViewActive; }
    // The active view's document, or null.
    CDocument* GetActiveDocument() const { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }
    virtual void SetActiveView(CView* view, BOOL notify = TRUE);
    // Places the control bars (the status bar at the bottom) and gives the rest to the pane.
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void ActivateFrame(int showCommand = -1);

    // The status bar's message pane (pane 0).
    void SetMessageText(LPCSTR text);
    void SetMessageText(UINT stringId);
    // The prompt of a command: its string resource up to the first "\n".
    virtual void GetMessageString(UINT id, CString& text) const;
    CWnd* GetMessageBar() const;

    // Whether the caption is drawn active. A frame stays active while one of its MFS_SYNCACTIVE
    // mini frames is the active window, and those follow it.
    BOOL IsCaptionActive() const { return captionActive_; }
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCSTR title) { m_strTitle = title; }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;

    static const CRect rectDefault;
    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    CString m_strTitle;
    // FALSE keeps menu items without a handler enabled.
    BOOL m_bAutoMenuEnable = TRUE;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg void OnExitMenuLoop(BOOL trackPopup);
    // The message pane shows the prompt of the highlighted menu command (nothing for submenus,
    // separators and commands without a string).
    afx_msg void OnMenuSelect(UINT itemId, UINT flags, HMENU menu);
    afx_msg BOOL OnNcActivate(BOOL active);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* ui);
    afx_msg BOOL OnBarCheck(UINT id);
    afx_msg void OnNextPane();
    afx_msg void OnPrevPane();
    afx_msg void OnUpdateNextPane(CCmdUI* ui);
    // Moves the active view along the frame's views in pane order (wrapping).
    void ActivateNextView(BOOL previous);

    CView* m_pViewActive = nullptr;
    BOOL captionActive_ = FALSE;
    friend class CMiniFrameWnd;
    CCreateContext* createContext_ = nullptr;

    DECLARE_MESSAGE_MAP()
};
