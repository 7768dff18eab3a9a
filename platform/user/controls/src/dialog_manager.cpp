// The dialog manager: the keyboard's way through a dialog (tab order, groups and arrows, the
// default button, Enter and Escape).
#include "dialog_internal.h"

#include <algorithm>

namespace user::ctl {

// Climbs from h through its parents until it reaches a window whose parent is dlg. A direct child
// comes back unchanged, and null comes back as null. The climb returns null when it reaches a
// window without WS_CHILD, because that window is top-level and not inside dlg.
HWND ChildOf(HWND dlg, HWND h)
{
    while (h && GetParent(h) != dlg)
        h = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr;
    return h;
}

bool TabStop(HWND c)
{
    LONG style = GetWindowLong(c, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

std::vector<HWND> Children(HWND dlg)
{
    std::vector<HWND> out;
    // GW_CHILD and GW_HWNDNEXT walk the children in z-order, and every caller treats that order as
    // the tab order.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

// Moves the look of the default button with the focus: a focused push button shows as the
// default, otherwise the dialog's default button does.
void UpdateDefault(HWND dlg, HWND focus)
{
    Dialog* d = DlgOf(dlg);
    if (!d)
        return;
    HWND def = d->hasDefId ? GetDlgItem(dlg, d->defId) : nullptr;
    LRESULT code = focus ? SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
    // Only a direct child of the dialog that answers as a push button counts as focused. A push
    // button nested deeper leaves the default look on the dialog's default button.
    bool pushFocused = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0 && ChildOf(dlg, focus) == focus;
    for (HWND c : Children(dlg)) {
        LRESULT cc = SendMessage(c, WM_GETDLGCODE, 0, 0);
        if (!(cc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            continue;
        DWORD type = DWORD(GetWindowLong(c, GWL_STYLE)) & BS_TYPEMASK;
        // Owner-drawn buttons are skipped, so BM_SETSTYLE never rewrites their type to a plain or
        // default push button.
        if (type == BS_OWNERDRAW)
            continue;
        // Example: with focus on a Cancel push button, Cancel gets BS_DEFPUSHBUTTON and OK drops
        // it. With focus on an edit and defId IDOK, OK shows as the default. With no default id
        // and no push button focused, every push button turns plain.
        bool want = pushFocused ? c == focus : c == def;
        // BM_SETSTYLE is sent only where the look must change, so buttons that are already right
        // are not restyled.
        if (want != (type == BS_DEFPUSHBUTTON))
            SendMessage(c, BM_SETSTYLE, want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void FocusControl(HWND dlg, HWND c, bool selectAll)
{
    if (!c)
        return;
    SetFocus(c);
    // Only controls that report DLGC_HASSETSEL, which means edits, get their whole text selected
    // (0 to -1).
    if (selectAll && (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessage(c, EM_SETSEL, 0, -1);
    UpdateDefault(dlg, c);
}

void Command(HWND dlg, int id)
{
    HWND c = GetDlgItem(dlg, id);
    // An id with no control still sends WM_COMMAND with a null lParam, so IDOK and IDCANCEL reach
    // the dialog procedure even without such a button.
    if (c && !IsWindowEnabled(c))
        return;
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(c));
}

HWND FirstTabStop(HWND dlg)
{
    for (HWND c : Children(dlg))
        if (TabStop(c))
            return c;
    return nullptr;
}

} // namespace user::ctl

using namespace user::ctl;

HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous)
{
    std::vector<HWND> all = Children(dlg);
    if (all.empty())
        return nullptr;
    HWND from = control ? ChildOf(dlg, control) : nullptr;
    auto it = std::find(all.begin(), all.end(), from);
    int n = int(all.size());
    // When the control is not found, the start sits just outside the wrap point. Forward starts at
    // n-1, so the first step lands on index 0. Backward starts at 0, so it lands on n-1.
    int start = it == all.end() ? (previous ? 0 : n - 1) : int(it - all.begin());
    for (int k = 1; k <= n; ++k) {
        // A negative left operand of % gives a negative result in C++, so n is added before taking
        // % n again. Example: n=4, start=0, previous, k=1: (-1 % 4 + 4) % 4 = 3.
        int i = ((start + (previous ? -k : k)) % n + n) % n;
        if (TabStop(all[size_t(i)]))
            return all[size_t(i)];
    }
    // The loop's last step reaches the start again. If no child is a tab stop, the original child
    // (possibly null) comes back.
    return from;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous)
{
    std::vector<HWND> all = Children(dlg);
    HWND from = ChildOf(dlg, control);
    auto it = std::find(all.begin(), all.end(), from);
    if (it == all.end())
        return nullptr;
    // The group: from the nearest WS_GROUP at or before the control to the next WS_GROUP.
    int i = int(it - all.begin()), n = int(all.size());
    int first = i;
    // The group starts at the nearest WS_GROUP at or before the control, or at index 0. The search
    // for its end begins after the control, so the control's own WS_GROUP does not end the group.
    while (first > 0 && !(GetWindowLong(all[size_t(first)], GWL_STYLE) & WS_GROUP))
        --first;
    int last = i + 1;
    while (last < n && !(GetWindowLong(all[size_t(last)], GWL_STYLE) & WS_GROUP))
        ++last;
    int size = last - first;
    for (int k = 1; k <= size; ++k) {
        // The step wraps inside the group. Example: first=2, size=3, i=4, next gives (2+1)%3=0, so
        // j=2. Unlike tabbing, WS_TABSTOP is not required, only visible and enabled.
        int j = first + (((i - first) + (previous ? -k : k)) % size + size) % size;
        LONG style = GetWindowLong(all[size_t(j)], GWL_STYLE);
        if ((style & WS_VISIBLE) && !(style & WS_DISABLED))
            return all[size_t(j)];
    }
    return from;
}

BOOL IsDialogMessage(HWND dlg, MSG* msg)
{
    if (!msg || !IsWindow(dlg))
        return FALSE;
    // Messages for windows outside the dialog return FALSE, so the caller dispatches them itself.
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        // The control gets the key and the MSG, so it can claim keys through its dialog code. An
        // ES_WANTRETURN multi-line edit claims all of them.
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        HWND focus = GetFocus();
        switch (msg->wParam) {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
                break;
            FocusControl(dlg, GetNextDlgTabItem(dlg, focus, ShiftDown()), true);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))
                break;
            HWND to = GetNextDlgGroupItem(dlg, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            if (to && to != focus) {
                FocusControl(dlg, to, true);
                // Arrowing onto a radio button also clicks it, so the choice follows the focus.
                // Arrow keys are consumed even when the focus does not move.
                if (SendMessage(to, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                    SendMessage(to, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS)
                break;
            // A focused, enabled push button is pressed by Enter itself. Otherwise the button
            // named by DM_GETDEFID is pressed, or IDOK when the high word is not DC_HASDEFID.
            if (focus && IsChild(dlg, focus) &&
                (SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) &&
                IsWindowEnabled(focus)) {
                Command(dlg, GetDlgCtrlID(focus));
                return TRUE;
            }
            LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
            Command(dlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
            return TRUE;
        }
        case VK_ESCAPE:
            if (code & DLGC_WANTALLKEYS)
                break;
            Command(dlg, IDCANCEL);
            return TRUE;
        default:
            break;
        }
    }
    // Everything not handled above, including keys a control claimed, is translated and dispatched
    // here. TRUE then tells the caller not to dispatch it again.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
