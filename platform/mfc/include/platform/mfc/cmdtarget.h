// Command targets and message maps.
//
// A class lists the messages, commands, command ranges, control notifications and update handlers
// it answers in a message map (BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP); its base class's map is
// searched after its own. Commands travel along a route that each target extends in OnCmdMsg
// (view, document, frame, application); update handlers (ON_UPDATE_COMMAND_UI) decide through a
// CCmdUI whether a menu item or status pane is enabled, checked, and what it says.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/mfc/object.h"
#include "platform/mfc/string.h"
#include "platform/mfc/types.h"
#include "platform/winuser.h"

#include <memory>

#define afx_msg

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

// The code of an update request in OnCmdMsg (commands and notifications use their notification code;
// menu and accelerator commands CN_COMMAND).
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// Framework messages.
constexpr UINT WM_SETMESSAGESTRING = 0x0362; // wParam: string id, or lParam: the text
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;  // wParam: disable items without a handler
constexpr UINT WM_INITIALUPDATE = 0x0364;

// Arguments of one message as a handler thunk sees them.
struct AfxCall {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT id = 0;           // command id, for commands and update handlers
    void* extra = nullptr; // the CCmdUI of an update request
};

enum class AfxEntryKind { End, Message, Command, CommandEx, UpdateUI };

// One entry of a message map. Messages match `message`; commands match WM_COMMAND with `code` and an
// id in [id, lastId]; update handlers match ids in [id, lastId]. The thunk calls the handler.
struct AFX_MSGMAP_ENTRY {
    UINT message = 0;
    UINT code = 0;
    UINT id = 0;
    UINT lastId = 0;
    AfxEntryKind kind = AfxEntryKind::End;
    LRESULT (*thunk)(CCmdTarget* target, AfxCall& call) = nullptr;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)() = nullptr;
    const AFX_MSGMAP_ENTRY* lpEntries = nullptr;
};

// Filled by OnCmdMsg when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

namespace mfc {
class DispatchObject;
}

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Offers a command, notification or update request to this target's message map. With
    // `handlerInfo`, only reports whether a handler exists (and which target has it) without calling
    // it. Derived targets extend the route by overriding this.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Automation: after EnableAutomation, GetIDispatch answers an IDispatch whose members are those
    // that GetDispatchMembers lists. The dispatch object may outlive this target (a page may keep
    // it); calls then fail with E_UNEXPECTED.
    void EnableAutomation();
    struct DispatchTarget {
        const std::vector<com::DispMember>* members = nullptr;
        void* self = nullptr; // the object the members are bound to (the table's class)
    };
    virtual DispatchTarget GetDispatchMembers();
    // Interface ids beyond IDispatch that the dispatch object also answers with its IDispatch.
    virtual bool AnswersAsDispatch(REFIID iid) const
    {
        (void)iid;
        return false;
    }
    // An IDispatch of this target (null before EnableAutomation); with `addRef` the caller owns a
    // reference.
    IDispatch* GetIDispatch(BOOL addRef);
    DWORD ExternalAddRef();
    DWORD ExternalRelease();
    // Called when the last external reference goes; deletes the object.
    virtual void OnFinalRelease();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    friend class CWnd;

    LONG m_dwRef = 1;

private:
    mfc::DispatchObject* dispatch_ = nullptr;
};

// The members of a dispatch table bound to `self`, for GetDispatchMembers overrides.
template <class T> CCmdTarget::DispatchTarget AfxDispatchTarget(T* self, const com::DispatchTable<T>& table)
{
    return {&table.members, self};
}

// The state of one user-interface item (menu item or status pane) during an update request.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1); // 0 unchecked, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCSTR text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks `target` to update this item. When no update handler set the enabled state and
    // `disableIfNoHandler` is TRUE, an item whose command nobody handles is disabled.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CMenu* m_pMenu = nullptr; // the popup holding the item, for menu items
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr; // the status bar, for panes
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

// --------------------------------------------------------------------------------------------------
// Message map macros

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass = theClass;                                                                                    \
        using TheBaseClass = baseClass;                                                                                \
        static_assert(sizeof(ThisClass) > 0);                                                                          \
        static const AFX_MSGMAP_ENTRY afxEntries[] = {

#define END_MESSAGE_MAP()                                                                                              \
    AFX_MSGMAP_ENTRY {}                                                                                                \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP afxMap{&TheBaseClass::GetThisMessageMap, &afxEntries[0]};                                  \
    return &afxMap;                                                                                                    \
    }

#define AFX_SELF static_cast<ThisClass*>(afxTarget)
#define AFX_THUNK(body)                                                                                                \
    [](CCmdTarget* afxTarget, AfxCall& afxCall) -> LRESULT {                                                           \
        (void)afxCall;                                                                                                 \
        body                                                                                                           \
    }

// Commands (menu items, accelerators, buttons): handler void().
#define ON_COMMAND(nID, fn)                                                                                            \
    AFX_MSGMAP_ENTRY                                                                                                   \
    {                                                                                                                  \
        WM_COMMAND, UINT(CN_COMMAND), UINT(nID), UINT(nID), AfxEntryKind::Command,                                     \
            AFX_THUNK(AFX_SELF->fn(); return 1;)                                                                       \
    }                                                                                                                  \
    ,
// A range of commands: handler void(UINT id).
#define ON_COMMAND_RANGE(first, last, fn)                                                                              \
    AFX_MSGMAP_ENTRY                                                                                                   \
    {                                                                                                                  \
        WM_COMMAND, UINT(CN_COMMAND), UINT(first), UINT(last), AfxEntryKind::Command,                                  \
            AFX_THUNK(AFX_SELF->fn(afxCall.id); return 1;)                                                             \
    }                                                                                                                  \
    ,
// Handler BOOL(UINT id); FALSE lets the command go on along the route.
#define ON_COMMAND_EX(nID, fn)                                                                                         \
    AFX_MSGMAP_ENTRY                                                                                                   \
    {                                                                                                                  \
        WM_COMMAND, UINT(CN_COMMAND), UINT(nID), UINT(nID), AfxEntryKind::CommandEx,                                   \
            AFX_THUNK(return AFX_SELF->fn(afxCall.id);)                                                                \
    }                                                                                                                  \
    ,
// Update handlers: void(CCmdUI*).
#define ON_UPDATE_COMMAND_UI(nID, fn)                                                                                  \
    AFX_MSGMAP_ENTRY                                                                                                   \
    {                                                                                                                  \
        0, UINT(CN_UPDATE_COMMAND_UI), UINT(nID), UINT(nID), AfxEntryKind::UpdateUI,                                   \
            AFX_THUNK(AFX_SELF->fn(static_cast<CCmdUI*>(afxCall.extra)); return 1;)                                    \
    }                                                                                                                  \
    ,
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                                                    \
    AFX_MSGMAP_ENTRY                                                                                                   \
    {                                                                                                                  \
        0, UINT(CN_UPDATE_COMMAND_UI), UINT(first), UINT(last), AfxEntryKind::UpdateUI,                                \
            AFX_THUNK(AFX_SELF->fn(static_cast<CCmdUI*>(afxCall.extra)); return 1;)                                    \
    }                                                                                                                  \
    ,
// Control notifications: handler void().
#define ON_CONTROL(code, nID, fn)                                                                                      \
    AFX_MSGMAP_ENTRY                                                                                                   \
    {                                                                                                                  \
        WM_COMMAND, UINT(code), UINT(nID), UINT(nID), AfxEntryKind::Command, AFX_THUNK(AFX_SELF->fn(); return 1;)      \
    }                                                                                                                  \
    ,
#define ON_EN_CHANGE(nID, fn) ON_CONTROL(EN_CHANGE, nID, fn)
#define ON_EN_SETFOCUS(nID, fn) ON_CONTROL(EN_SETFOCUS, nID, fn)
#define ON_EN_KILLFOCUS(nID, fn) ON_CONTROL(EN_KILLFOCUS, nID, fn)
#define ON_EN_MAXTEXT(nID, fn) ON_CONTROL(EN_MAXTEXT, nID, fn)
#define ON_LBN_SELCHANGE(nID, fn) ON_CONTROL(LBN_SELCHANGE, nID, fn)
#define ON_LBN_DBLCLK(nID, fn) ON_CONTROL(LBN_DBLCLK, nID, fn)
#define ON_LBN_SETFOCUS(nID, fn) ON_CONTROL(LBN_SETFOCUS, nID, fn)
#define ON_LBN_KILLFOCUS(nID, fn) ON_CONTROL(LBN_KILLFOCUS, nID, fn)
#define ON_BN_CLICKED(nID, fn) ON_CONTROL(BN_CLICKED, nID, fn)
#define ON_CBN_SELCHANGE(nID, fn) ON_CONTROL(CBN_SELCHANGE, nID, fn)
#define ON_CBN_DROPDOWN(nID, fn) ON_CONTROL(CBN_DROPDOWN, nID, fn)
#define ON_CBN_CLOSEUP(nID, fn) ON_CONTROL(CBN_CLOSEUP, nID, fn)
#define ON_STN_CLICKED(nID, fn) ON_CONTROL(STN_CLICKED, nID, fn)

// Any message: handler LRESULT(WPARAM, LPARAM).
#define ON_MESSAGE(msg, fn)                                                                                            \
    AFX_MSGMAP_ENTRY                                                                                                   \
    {                                                                                                                  \
        UINT(msg), 0, 0, 0, AfxEntryKind::Message, AFX_THUNK(return AFX_SELF->fn(afxCall.wParam, afxCall.lParam);)     \
    }                                                                                                                  \
    ,

#define AFX_ON_WM(msg, body) AFX_MSGMAP_ENTRY{msg, 0, 0, 0, AfxEntryKind::Message, AFX_THUNK(body)},
#define AFX_WP afxCall.wParam
#define AFX_LP afxCall.lParam
#define AFX_PT CPoint(int(GET_X_LPARAM(AFX_LP)), int(GET_Y_LPARAM(AFX_LP)))

#define ON_WM_CREATE() AFX_ON_WM(WM_CREATE, return AFX_SELF->OnCreate(reinterpret_cast<LPCREATESTRUCT>(AFX_LP));)
#define ON_WM_DESTROY() AFX_ON_WM(WM_DESTROY, AFX_SELF->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() AFX_ON_WM(WM_NCDESTROY, AFX_SELF->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_ON_WM(WM_CLOSE, AFX_SELF->OnClose(); return 0;)
#define ON_WM_SIZE() AFX_ON_WM(WM_SIZE, AFX_SELF->OnSize(UINT(AFX_WP), LOWORD(AFX_LP), HIWORD(AFX_LP)); return 0;)
#define ON_WM_MOVE() AFX_ON_WM(WM_MOVE, AFX_SELF->OnMove(GET_X_LPARAM(AFX_LP), GET_Y_LPARAM(AFX_LP)); return 0;)
#define ON_WM_PAINT() AFX_ON_WM(WM_PAINT, AFX_SELF->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND()                                                                                             \
    AFX_ON_WM(WM_ERASEBKGND, return AFX_SELF->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(AFX_WP)));)
#define ON_WM_TIMER() AFX_ON_WM(WM_TIMER, AFX_SELF->OnTimer(UINT_PTR(AFX_WP)); return 0;)
#define ON_WM_SETFOCUS()                                                                                               \
    AFX_ON_WM(WM_SETFOCUS, AFX_SELF->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(AFX_WP))); return 0;)
#define ON_WM_KILLFOCUS()                                                                                              \
    AFX_ON_WM(WM_KILLFOCUS, AFX_SELF->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(AFX_WP))); return 0;)
#define ON_WM_SHOWWINDOW() AFX_ON_WM(WM_SHOWWINDOW, AFX_SELF->OnShowWindow(BOOL(AFX_WP), UINT(AFX_LP)); return 0;)
#define ON_WM_LBUTTONDOWN() AFX_ON_WM(WM_LBUTTONDOWN, AFX_SELF->OnLButtonDown(UINT(AFX_WP), AFX_PT); return 0;)
#define ON_WM_LBUTTONUP() AFX_ON_WM(WM_LBUTTONUP, AFX_SELF->OnLButtonUp(UINT(AFX_WP), AFX_PT); return 0;)
#define ON_WM_LBUTTONDBLCLK() AFX_ON_WM(WM_LBUTTONDBLCLK, AFX_SELF->OnLButtonDblClk(UINT(AFX_WP), AFX_PT); return 0;)
#define ON_WM_RBUTTONDOWN() AFX_ON_WM(WM_RBUTTONDOWN, AFX_SELF->OnRButtonDown(UINT(AFX_WP), AFX_PT); return 0;)
#define ON_WM_RBUTTONUP() AFX_ON_WM(WM_RBUTTONUP, AFX_SELF->OnRButtonUp(UINT(AFX_WP), AFX_PT); return 0;)
#define ON_WM_MOUSEMOVE() AFX_ON_WM(WM_MOUSEMOVE, AFX_SELF->OnMouseMove(UINT(AFX_WP), AFX_PT); return 0;)
#define ON_WM_MOUSEWHEEL()                                                                                             \
    AFX_ON_WM(WM_MOUSEWHEEL, return AFX_SELF->OnMouseWheel(UINT(LOWORD(AFX_WP)), SHORT(HIWORD(AFX_WP)), AFX_PT);)
#define ON_WM_MOUSEACTIVATE()                                                                                          \
    AFX_ON_WM(WM_MOUSEACTIVATE, return AFX_SELF->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(AFX_WP)),     \
                                                                 UINT(LOWORD(AFX_LP)), UINT(HIWORD(AFX_LP)));)
#define ON_WM_SETCURSOR()                                                                                              \
    AFX_ON_WM(WM_SETCURSOR, return AFX_SELF->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(AFX_WP)),             \
                                                         UINT(LOWORD(AFX_LP)), UINT(HIWORD(AFX_LP)));)
#define ON_WM_KEYDOWN()                                                                                                \
    AFX_ON_WM(WM_KEYDOWN, AFX_SELF->OnKeyDown(UINT(AFX_WP), LOWORD(AFX_LP), HIWORD(AFX_LP)); return 0;)
#define ON_WM_KEYUP() AFX_ON_WM(WM_KEYUP, AFX_SELF->OnKeyUp(UINT(AFX_WP), LOWORD(AFX_LP), HIWORD(AFX_LP)); return 0;)
#define ON_WM_CHAR() AFX_ON_WM(WM_CHAR, AFX_SELF->OnChar(UINT(AFX_WP), LOWORD(AFX_LP), HIWORD(AFX_LP)); return 0;)
#define ON_WM_GETDLGCODE() AFX_ON_WM(WM_GETDLGCODE, return LRESULT(AFX_SELF->OnGetDlgCode());)
#define ON_WM_VSCROLL()                                                                                                \
    AFX_ON_WM(WM_VSCROLL,                                                                                              \
              AFX_SELF->OnVScroll(UINT(LOWORD(AFX_WP)), UINT(SHORT(HIWORD(AFX_WP))), AfxScrollBarFromHandle(AFX_LP));  \
              return 0;)
#define ON_WM_HSCROLL()                                                                                                \
    AFX_ON_WM(WM_HSCROLL,                                                                                              \
              AFX_SELF->OnHScroll(UINT(LOWORD(AFX_WP)), UINT(SHORT(HIWORD(AFX_WP))), AfxScrollBarFromHandle(AFX_LP));  \
              return 0;)
#define ON_WM_SYSCOMMAND() AFX_ON_WM(WM_SYSCOMMAND, AFX_SELF->OnSysCommand(UINT(AFX_WP), AFX_LP); return 0;)
#define AFX_ON_CTLCOLOR(msg, kind)                                                                                     \
    AFX_ON_WM(msg, return reinterpret_cast<LRESULT>(                                                                   \
                       AFX_SELF->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(AFX_WP)),                            \
                                            CWnd::FromHandle(reinterpret_cast<HWND>(AFX_LP)), kind));)
#define ON_WM_CTLCOLOR()                                                                                               \
    AFX_ON_CTLCOLOR(WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX)                                                                \
    AFX_ON_CTLCOLOR(WM_CTLCOLOREDIT, CTLCOLOR_EDIT)                                                                    \
    AFX_ON_CTLCOLOR(WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX)                                                              \
    AFX_ON_CTLCOLOR(WM_CTLCOLORBTN, CTLCOLOR_BTN)                                                                      \
    AFX_ON_CTLCOLOR(WM_CTLCOLORDLG, CTLCOLOR_DLG)                                                                      \
    AFX_ON_CTLCOLOR(WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR)                                                          \
    AFX_ON_CTLCOLOR(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)
#define ON_WM_DRAWITEM()                                                                                               \
    AFX_ON_WM(WM_DRAWITEM, AFX_SELF->OnDrawItem(int(AFX_WP), reinterpret_cast<LPDRAWITEMSTRUCT>(AFX_LP)); return TRUE;)
#define ON_WM_MEASUREITEM()                                                                                            \
    AFX_ON_WM(WM_MEASUREITEM, AFX_SELF->OnMeasureItem(int(AFX_WP), reinterpret_cast<LPMEASUREITEMSTRUCT>(AFX_LP));     \
              return TRUE;)
#define ON_WM_INITMENUPOPUP()                                                                                          \
    AFX_ON_WM(WM_INITMENUPOPUP, AFX_SELF->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(AFX_WP)),          \
                                                          UINT(LOWORD(AFX_LP)), BOOL(HIWORD(AFX_LP)));                 \
              return 0;)
#define ON_WM_CONTEXTMENU()                                                                                            \
    AFX_ON_WM(WM_CONTEXTMENU, AFX_SELF->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(AFX_WP)), AFX_PT);       \
              return 0;)
#define ON_WM_NCACTIVATE() AFX_ON_WM(WM_NCACTIVATE, return AFX_SELF->OnNcActivate(BOOL(AFX_WP));)
#define ON_WM_ACTIVATE()                                                                                               \
    AFX_ON_WM(WM_ACTIVATE,                                                                                             \
              AFX_SELF->OnActivate(UINT(LOWORD(AFX_WP)), CWnd::FromHandle(reinterpret_cast<HWND>(AFX_LP)),             \
                                   BOOL(HIWORD(AFX_WP)));                                                              \
              return 0;)
#define ON_WM_GETMINMAXINFO()                                                                                          \
    AFX_ON_WM(WM_GETMINMAXINFO, AFX_SELF->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(AFX_LP)); return 0;)
#define ON_WM_ENTERMENULOOP() AFX_ON_WM(WM_ENTERMENULOOP, AFX_SELF->OnEnterMenuLoop(BOOL(AFX_WP)); return 0;)
#define ON_WM_EXITMENULOOP() AFX_ON_WM(WM_EXITMENULOOP, AFX_SELF->OnExitMenuLoop(BOOL(AFX_WP)); return 0;)
#define ON_WM_MENUSELECT()                                                                                             \
    AFX_ON_WM(WM_MENUSELECT,                                                                                           \
              AFX_SELF->OnMenuSelect(UINT(LOWORD(AFX_WP)), UINT(HIWORD(AFX_WP)), reinterpret_cast<HMENU>(AFX_LP));     \
              return 0;)

using LPCREATESTRUCT = CREATESTRUCT*;
class CScrollBar;
// The scroll bar control of a scroll message (null for a window's own scroll bars or a control
// without a CScrollBar object).
CScrollBar* AfxScrollBarFromHandle(LPARAM control);
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
