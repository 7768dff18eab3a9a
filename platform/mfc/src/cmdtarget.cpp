// Command targets: message-map search for commands and update handlers, update requests through
// CCmdUI, the wait cursor and automation.
#include "platform/mfc/cmdtarget.h"

#include "platform/mfc/menu.h"
#include "platform/mfc/wnd.h"
#include "state.h"

// Routes command and update-UI requests through a chain of message maps, and lets a handler drive
// a menu item or control through CCmdUI. OnCmdMsg walks the maps from the most derived class to
// the base and calls the first entry whose kind, code and ID range match. DoUpdate uses it twice:
// once to run the update handler and, when asked, once more only to learn whether any command
// handler exists, disabling the item when none does. The wait cursor functions share a nesting
// count in the shared state, so nested Begin and End pairs restore the arrow only at the outermost
// End.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The map holds only the terminating entry and has no base map, so the walk in OnCmdMsg stops
    // here.
    static const AFX_MSGMAP_ENTRY entries[] = {AFX_MSGMAP_ENTRY{}};
    static const AFX_MSGMAP map{nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

CCmdTarget::CCmdTarget() = default;

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (id == 0)
        return FALSE;
    // Update requests match only UpdateUI entries, whatever the code; commands must match both a
    // Command or CommandEx kind and the notification code.
    bool update = code == CN_UPDATE_COMMAND_UI;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->kind != AfxEntryKind::End; ++e) {
            if (update) {
                if (e->kind != AfxEntryKind::UpdateUI)
                    continue;
            } else if ((e->kind != AfxEntryKind::Command && e->kind != AfxEntryKind::CommandEx) ||
                       e->code != UINT(code)) {
                continue;
            }
            // Each entry covers the inclusive range id..lastId; e.g. an entry for 100..105 answers
            // ID 103 but not 106.
            if (id < e->id || id > e->lastId)
                continue;
            // With handlerInfo the caller only asks whether a handler exists: nothing is run, and
            // only pTarget is filled in.
            if (handlerInfo) {
                handlerInfo->pTarget = this;
                return TRUE;
            }
            AfxCall call;
            call.message = WM_COMMAND;
            call.id = id;
            call.extra = extra;
            if (update) {
                auto* ui = static_cast<CCmdUI*>(extra);
                // An update handler that sets m_bContinueRouting again makes this return FALSE, so
                // the caller goes on routing past this target.
                ui->m_bContinueRouting = FALSE;
                e->thunk(this, call);
                return !ui->m_bContinueRouting;
            }
            // A CommandEx handler whose thunk returns false declines the command, and the search
            // goes on to later entries and base maps.
            if (e->kind == AfxEntryKind::CommandEx) {
                if (e->thunk(this, call))
                    return TRUE;
                continue;
            }
            e->thunk(this, call);
            return TRUE;
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    AfxState().waitCount++;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

void CCmdTarget::EndWaitCursor()
{
    MfcState& s = AfxState();
    // The count never goes below zero, so an End without a Begin leaves it at zero and still sets
    // the arrow.
    if (s.waitCount > 0)
        s.waitCount--;
    if (s.waitCount == 0)
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CCmdTarget::RestoreWaitCursor()
{
    // Shows the wait cursor again after something else changed the cursor, but only while some
    // Begin is still outstanding.
    if (AfxState().waitCount > 0)
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

// --------------------------------------------------------------------------------------------------
// CCmdUI

void CCmdUI::Enable(BOOL on)
{
    // A popup item (m_pSubMenu set) is left as is; only plain items are enabled or grayed, found
    // by position m_nIndex.
    if (m_pMenu) {
        if (!m_pSubMenu)
            EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    } else if (m_pOther) {
        // A control that is losing its enabled state must not keep the focus.
        if (!on && ::GetFocus() == m_pOther->m_hWnd)
            ::SetFocus(::GetParent(m_pOther->m_hWnd));
        m_pOther->EnableWindow(on);
    }
    // Set even when nothing changed, so DoUpdate knows that a handler took charge of the enabled
    // state.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        // A control gets its check state as a button message; 1 checks it and 0 unchecks it.
        m_pOther->SendMessage(BM_SETCHECK, WPARAM(check));
    }
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(LPCSTR text)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        HMENU menu = m_pMenu->m_hMenu;
        // An index out of range gives -1 and leaves the menu untouched.
        UINT state = GetMenuState(menu, m_nIndex, MF_BYPOSITION);
        if (state == UINT(-1))
            return;
        CString old;
        m_pMenu->GetMenuString(m_nIndex, old, MF_BYPOSITION);
        // The menu is rebuilt only when the text differs, and ModifyMenu keeps the grayed,
        // disabled and checked bits the item already had.
        if (old == CString(text ? text : ""))
            return;
        ModifyMenu(menu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID,
                   text ? text : "");
    } else if (m_pOther) {
        CString old;
        m_pOther->GetWindowText(old);
        if (old != CString(text ? text : ""))
            m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    // An item with ID 0, or no target at all, counts as handled and nothing is routed.
    if (m_nID == 0 || !target)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // The probe runs only when no update handler called Enable: OnCmdMsg with handler info reports
    // whether a command handler exists, and without one the item is disabled.
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        if (!target->OnCmdMsg(m_nID, CN_COMMAND, this, &info))
            Enable(FALSE);
    }
    return handled;
}
