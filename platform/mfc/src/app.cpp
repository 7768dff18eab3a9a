// The application object: start, the message loop with idle processing, message boxes and the wait
// cursor.
#include "platform/mfc/app.h"

#include "platform/mfc/exception.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/resources.h"
#include "platform/mfc/wnd.h"
#include "platform/run_mode.h"
#include "state.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) : m_pszAppName(appName) { AfxState().app = this; }

// Clears the shared pointer only while it still names this object, so an application that
// registered itself later is not unset.
CWinApp::~CWinApp()
{
    MfcState& s = AfxState();
    if (s.app == this)
        s.app = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance()
{
    AfxDeleteTempObjects();
    // After the loop, the code PostQuitMessage gave; 0 when the loop never ran.
    return msgCur_.message == WM_QUIT ? int(msgCur_.wParam) : 0;
}

// The constructor's name wins; otherwise the title string resource, then the executable name or an
// empty text. The result is kept in title_, so the returned pointer outlives the call.
LPCSTR CWinApp::GetAppTitle() const
{
    if (m_pszAppName)
        return m_pszAppName;
    auto* self = const_cast<CWinApp*>(this);
    if (!self->title_.LoadString(AFX_IDS_APP_TITLE))
        self->title_ = m_pszExeName ? m_pszExeName : "";
    return self->title_;
}

// Copies the key into the object's own string, so m_pszRegistryKey does not point into the
// caller's buffer.
void CWinApp::SetRegistryKey(LPCSTR key)
{
    registryKey_ = key;
    m_pszRegistryKey = registryKey_;
}

// Any id HasIcon accepts yields the system's standard application icon; other ids yield null.
HICON CWinApp::LoadIcon(UINT id) const { return mfc::HasIcon(id) ? ::LoadIcon(nullptr, IDI_APPLICATION) : nullptr; }

void CWinApp::DoWaitCursor(int code)
{
    if (code > 0)
        BeginWaitCursor();
    else if (code < 0)
        EndWaitCursor();
    else
        RestoreWaitCursor();
}

// WM_PAINT, and a mouse move repeating the last one's message and point, return FALSE, so they do
// not restart idle processing; any other message does.
BOOL CWinApp::IsIdleMessage(MSG* msg)
{
    if (msg->message == WM_PAINT)
        return FALSE;
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
        bool same = msg->message == lastMouseMove_.message && msg->pt == lastMouseMove_.pt;
        lastMouseMove_ = *msg;
        return same ? FALSE : TRUE;
    }
    return TRUE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    // From the message's window up to the main frame; floating windows reach it through their owner,
    // so their own frame's accelerators come first and the main frame's last.
    HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    return CWnd::WalkPreTranslateTree(main, msg);
}

// FALSE once GetMessage takes WM_QUIT, which stays in msgCur_ for ExitInstance; only a copy is
// passed on, so msgCur_ stays as received for IsIdleMessage.
BOOL CWinApp::PumpMessage()
{
    if (!::GetMessage(&msgCur_, nullptr, 0, 0))
        return FALSE;
    MSG msg = msgCur_;
    if (!PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return TRUE;
}

// While the queue is empty, OnIdle runs with a rising count until it returns FALSE; then messages
// are pumped until the queue is empty again. An idle-type message resets the count to 0.
int CWinApp::Run()
{
    bool idle = true;
    LONG idleCount = 0;
    bool firstPassDone = false;
    for (;;) {
        MSG peek;
        while (idle && !::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            try {
                if (!OnIdle(idleCount++))
                    idle = false;
                // NotifyIdle runs once, when the first idle phase ends.
                if (!idle && !firstPassDone) {
                    firstPassDone = true;
                    user::runmode::NotifyIdle(); // the start-up screenshot may be taken now
                }
            } catch (CException* e) {
                AfxReportException(e);
                e->Delete();
                // An exception ends the current idle phase; one from PumpMessage leaves more true,
                // so the loop goes on.
                idle = false;
            }
        }
        do {
            bool more = true;
            try {
                more = PumpMessage();
            } catch (CException* e) {
                AfxReportException(e);
                e->Delete();
            }
            if (!more)
                return ExitInstance();
            if (IsIdleMessage(&msgCur_)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// Count 0 updates the command UI of every visible frame and returns TRUE; count 1 frees temporary
// objects and returns FALSE, so each idle phase makes two calls.
BOOL CWinApp::OnIdle(LONG count)
{
    if (count <= 0) {
        // Update every frame's items: the main frame first, then the others (floating frames).
        std::vector<CFrameWnd*> frames = AfxState().frames;
        // The list is a copy and each frame is rechecked, since an update handler may add or
        // remove frames; IsWindow guards the descendants' pass after the frame's own handler.
        for (CFrameWnd* frame : frames) {
            bool live = false;
            for (CFrameWnd* f : AfxState().frames)
                live = live || f == frame;
            if (!live || !frame->m_hWnd || !frame->IsWindowVisible())
                continue;
            HWND h = frame->m_hWnd;
            ::SendMessage(h, WM_IDLEUPDATECMDUI, TRUE, 0);
            if (::IsWindow(h))
                frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    if (count == 1)
        AfxDeleteTempObjects();
    return FALSE;
}

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT)
{
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    // A disabled main window, as under a modal dialog, hands ownership to the active window when
    // there is one; the help id is not used.
    if (owner && !::IsWindowEnabled(owner))
        owner = ::GetActiveWindow() ? ::GetActiveWindow() : owner;
    return ::MessageBox(owner, prompt, GetAppTitle(), type);
}

void CWinApp::OnAppExit()
{
    // Sends WM_CLOSE so the main frame's own close handling decides whether the application ends.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp() { return AfxState().app; }

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId)
{
    CWinApp* app = AfxGetApp();
    if (app)
        return app->DoMessageBox(text ? text : "", type, helpId);
    // Without an application the box has no owner and an empty caption.
    return ::MessageBox(nullptr, text ? text : "", "", type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(promptId);
    // A help id of -1 means the prompt id itself.
    return AfxMessageBox(text, type, helpId == UINT(-1) ? promptId : helpId);
}

// The wait cursor lasts for the object's lifetime; with no application, construction and
// destruction do nothing.
CWaitCursor::CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->EndWaitCursor();
}

void CWaitCursor::Restore()
{
    if (CWinApp* app = AfxGetApp())
        app->RestoreWaitCursor();
}

void AfxReportException(CException* e)
{
    char text[512] = {};
    // A missing exception, or one without a message, gets a fixed text.
    if (!e || !e->GetErrorMessage(text, sizeof text))
        std::snprintf(text, sizeof text, "%s", "An unsupported operation was attempted.");
    // When dialogs are answered automatically, one answer is consumed and the box is logged
    // instead of shown.
    if (user::runmode::AnswersDialogs()) {
        // Logged as the framework's own box, whatever its icon; it has one button.
        user::runmode::NextAnswer();
        CWinApp* app = AfxGetApp();
        user::runmode::LogDialog(user::runmode::DialogKind::Exception, app ? app->GetAppTitle() : "", text, "OK");
        return;
    }
    AfxMessageBox(text, MB_OK | MB_ICONHAND);
}
