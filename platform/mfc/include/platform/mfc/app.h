// CWinApp: the application object. A program defines one static instance of a class derived from
// it; the framework's entry runs InitInstance, then the message loop (Run), which calls OnIdle
// whenever the application's own queue is empty, then ExitInstance.
#pragma once

#include "platform/mfc/cmdtarget.h"

class CWnd;

// Commands the framework handles.
constexpr UINT ID_APP_EXIT = 0xE141;        // 57665: closes the main window
constexpr UINT ID_APP_ABOUT = 0xE140;       // 57664
constexpr UINT ID_FILE_PRINT = 0xE107;      // 57607
constexpr UINT ID_EDIT_COPY = 0xE122;       // 57634
constexpr UINT ID_EDIT_CUT = 0xE123;        // 57635
constexpr UINT ID_EDIT_PASTE = 0xE125;      // 57637
constexpr UINT ID_EDIT_SELECT_ALL = 0xE12A; // 57642
constexpr UINT ID_EDIT_UNDO = 0xE12B;       // 57643
constexpr UINT ID_NEXT_PANE = 0xE150;       // 57680: F6
constexpr UINT ID_PREV_PANE = 0xE151;       // 57681: Shift+F6
constexpr UINT ID_VIEW_STATUS_BAR = 0xE801; // 59393
constexpr UINT ID_SEPARATOR = 0;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The application's title; null takes string AFX_IDS_APP_TITLE (57344) when the program
    // registers one, else the program's file name.
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    CWnd* m_pMainWnd = nullptr;
    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPCSTR m_pszRegistryKey = nullptr;
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPSTR m_lpCmdLine = nullptr;

    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    // The program's exit status: the code of the WM_QUIT that ended the loop.
    virtual int ExitInstance();
    // The message loop: retrieves, pre-translates and dispatches messages; while the queue is empty
    // it calls OnIdle with counts 0, 1, 2... until OnIdle returns FALSE, once per idle period. Ends
    // at WM_QUIT (closing the main window posts it) and returns ExitInstance's result.
    virtual int Run();
    // Count 0 updates the user-interface items of every frame (status panes, toolbar states) and
    // asks for more; count 1 frees temporary wrappers and is the last. Derived classes call this.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL PumpMessage();
    // Whether a message ends an idle period (mouse moves to the same place and paints do not).
    virtual BOOL IsIdleMessage(MSG* msg);
    // Shows a message box for AfxMessageBox: owner the main window, caption the title.
    virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT helpId);

    CWnd* GetMainWnd() const { return m_pMainWnd; }
    // The title used as caption of message boxes that give none.
    LPCSTR GetAppTitle() const;
    void SetRegistryKey(LPCSTR key);
    BOOL Enable3dControls() { return TRUE; }
    HCURSOR LoadStandardCursor(LPCSTR id) const { return ::LoadCursor(nullptr, id); }
    HCURSOR LoadCursor(LPCSTR id) const { return ::LoadCursor(nullptr, id); }
    HICON LoadIcon(UINT id) const;
    HICON LoadStandardIcon(LPCSTR id) const { return ::LoadIcon(nullptr, id); }
    // The wait cursor: +1 shows it (nested), -1 takes one level away, 0 shows it again if on.
    void DoWaitCursor(int code);

    afx_msg void OnAppExit();

protected:
    DECLARE_MESSAGE_MAP()

private:
    CString title_;
    CString registryKey_;
    MSG lastMouseMove_{};
    MSG msgCur_{};
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// A message box with the application's title as caption, owned by the main window.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
// The same with the text of a string resource.
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = UINT(-1));

// The wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

namespace mfc {
// Tests: destroys every framework window, forgets resources, temporary wrappers and the wait cursor.
// The application object stays.
void ResetState();
} // namespace mfc
