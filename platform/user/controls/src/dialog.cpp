// Dialogs from templates described in code, the dialog procedure and the modal dialog loop. The
// keyboard's way through a dialog is the dialog manager's (dialog_manager.cpp).
#include "dialog_internal.h"

#include "platform/run_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace user::ctl {

// Besides the class name it needs the dialog state, so a dialog-class window whose state is gone
// does not count.
bool IsDialog(HWND h)
{
    char name[16];
    return h && GetClassName(h, name, sizeof name) > 0 && std::strcmp(name, WC_DIALOG) == 0 && DlgOf(h);
}

namespace {

bool IsClass(HWND h, const char* name)
{
    char cls[32];
    return GetClassName(h, cls, sizeof cls) > 0 && std::strcmp(cls, name) == 0;
}

// One extra byte leaves room for the terminator. The resize then trims to the count actually
// copied, in case the text shrank between the two calls.
std::string TextOf(HWND h)
{
    std::string text(size_t(std::max(0, GetWindowTextLength(h))) + 1, '\0');
    text.resize(size_t(GetWindowText(h, text.data(), int(text.size()))));
    return text;
}

// Only plain and default push buttons count; check boxes, radio buttons and group boxes share the
// class but are excluded.
bool IsPushButton(HWND c)
{
    if (!IsClass(c, WC_BUTTON))
        return false;
    DWORD type = DWORD(GetWindowLong(c, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Under the run mode's dialog log or answers, a modal dialog that has settled is logged with its
// static and edit texts and answered: the button the next scripted name gives, else the default.
void AnswerScripted(HWND dlg)
{
    // Lines of visible text, in child order, joined by newlines. Empty texts are skipped.
    std::string text;
    std::vector<HWND> buttons;
    for (HWND c : Children(dlg)) {
        if (IsPushButton(c)) {
            buttons.push_back(c);
            continue;
        }
        bool isStatic = IsClass(c, WC_STATIC);
        // Read for every child but only used for statics, where bitmap statics are skipped as
        // having no text.
        DWORD type = DWORD(GetWindowLong(c, GWL_STYLE)) & SS_TYPEMASK;
        if (isStatic && type == SS_BITMAP)
            continue;
        if (!isStatic && !IsClass(c, WC_EDIT))
            continue;
        // A static shows its text without the mnemonic marks, unless it asked not to have them.
        constexpr DWORD kNoPrefix = 0x0080;
        std::string t = TextOf(c);
        if (isStatic && !(GetWindowLong(c, GWL_STYLE) & kNoPrefix))
            t = user::runmode::ButtonName(t);
        if (t.empty())
            continue;
        if (!text.empty())
            text += '\n';
        text += t;
    }
    // The default button: DM_GETDEFID's, else OK, else the first push button.
    LRESULT defId = SendMessage(dlg, DM_GETDEFID, 0, 0);
    HWND def = GetDlgItem(dlg, HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK);
    if (!def && !buttons.empty())
        def = buttons.front();
    std::vector<std::string> names;
    // buttons.size() marks that the default is not among the push buttons.
    size_t defIndex = buttons.size();
    for (size_t i = 0; i < buttons.size(); ++i) {
        names.push_back(TextOf(buttons[i]));
        if (buttons[i] == def)
            defIndex = i;
    }
    size_t index = user::runmode::ChooseButton(names, defIndex);
    // An index past the buttons falls back to the default. With no default at all, IDCANCEL is
    // sent with a null control.
    HWND chosen = index < buttons.size() ? buttons[index] : def;
    int id = chosen ? GetDlgCtrlID(chosen) : IDCANCEL;
    user::runmode::LogDialog(user::runmode::DialogKind::Dialog, TextOf(dlg), text,
                             chosen ? user::runmode::ButtonName(TextOf(chosen)) : std::string());
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(chosen));
}

} // namespace

// The class procedure does nothing of its own; all dialog behaviour is in DefDlgProc.
LRESULT DialogProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefDlgProc(h, m, wp, lp); }

} // namespace user::ctl

using namespace user::ctl;

namespace user {
// Replaces any earlier hook. An empty function turns it off, since the modal loop tests it before
// calling.
void SetModalDialogHook(std::function<void(HWND)> hook) { CS().modalDialogHook = std::move(hook); }
} // namespace user

LRESULT DefDlgProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Dialog* d = DlgOf(h);
    if (!d)
        return DefWindowProc(h, m, wp, lp);
    // The dialog procedure sees WM_NCDESTROY before the state is freed. The slot is cleared before
    // the delete, so it never points at freed state.
    if (m == WM_NCDESTROY) {
        if (d->proc)
            d->proc(h, m, wp, lp);
        SetWindowLongPtr(h, kStateSlot, 0);
        if (d->ownsFont)
            DeleteObject(d->font);
        delete d;
        return DefWindowProc(h, m, wp, lp);
    }
    if (d->proc) {
        // Cleared first so a procedure that returns TRUE without setting a result yields 0.
        SetWindowLongPtr(h, DWLP_MSGRESULT, 0);
        INT_PTR r = d->proc(h, m, wp, lp);
        // The procedure may have destroyed the dialog, and with it `d`, so nothing after this may
        // touch the state.
        if (!IsWindow(h))
            return 0;
        // These messages return the procedure's own value, such as a brush. For the others, a
        // nonzero return only means handled and the answer is in DWLP_MSGRESULT. A zero return
        // falls through to the defaults below.
        bool direct = (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC) || m == WM_INITDIALOG || m == WM_VKEYTOITEM ||
                      m == WM_CHARTOITEM;
        if (direct && r)
            return r;
        if (r)
            return GetWindowLongPtr(h, DWLP_MSGRESULT);
    }
    switch (m) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wp);
        // Sent to the dialog itself, so its procedure can supply the background brush. An
        // unanswered request gets the button face.
        HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessage(h, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(h)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT c;
        GetClientRect(h, &c);
        FillRect(dc, &c, brush);
        return 1;
    }
    case WM_CLOSE:
        // Closing is treated as the Cancel command, so the procedure decides whether the dialog
        // ends.
        Command(h, IDCANCEL);
        return 0;
    case WM_SETFOCUS:
        // Returns to the control that had focus when the dialog was last deactivated, provided it
        // still exists inside this dialog. Otherwise focus goes to the first tab stop.
        if (d->lastFocus && IsWindow(d->lastFocus) && IsChild(h, d->lastFocus))
            SetFocus(d->lastFocus);
        else
            FocusControl(h, FirstTabStop(h), true);
        return 0;
    case WM_ACTIVATE:
        // Remembers the focused descendant on deactivation so WM_SETFOCUS can restore it.
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(h, f))
                d->lastFocus = f;
        }
        return DefWindowProc(h, m, wp, lp);
    case WM_COMMAND:
        // Controls inside a child dialog notify it; an unanswered Cancel without a button does nothing.
        return 0;
    case DM_GETDEFID:
        // Control ID in the low word, DC_HASDEFID in the high word; 0 when no default was set.
        // AnswerScripted reads it this way.
        return d->hasDefId ? LRESULT(MAKELONG(WORD(d->defId), DC_HASDEFID)) : 0;
    case DM_SETDEFID:
        // Stored before UpdateDefault runs so that call sees the new ID.
        d->defId = int(wp);
        d->hasDefId = true;
        UpdateDefault(h, GetFocus());
        return TRUE;
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam means wParam is the control itself. Otherwise a nonzero
        // wParam moves to the previous tab stop and zero to the next.
        HWND to = LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(h, GetFocus(), wp != 0);
        FocusControl(h, to, !LOWORD(lp));
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param)
{
    if (!t)
        return nullptr;
    // Registered here so a dialog can be built without any earlier setup.
    user::RegisterSystemClass(WC_DIALOG);
    auto* d = new Dialog;
    d->proc = proc;
    if (!t->fontName.empty()) {
        LOGFONTA lf{};
        HDC screen = GetDC(nullptr);
        // Point size to pixels; a negative height asks for the character height. An 8-point font
        // at 96 dpi gives -MulDiv(8, 96, 72) = -11.
        lf.lfHeight = -MulDiv(t->pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        lf.lfWeight = FW_NORMAL;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", t->fontName.c_str());
        d->font = CreateFontIndirect(&lf);
        // Only a font created here is owned; it is deleted on WM_NCDESTROY or on failure below.
        d->ownsFont = d->font != nullptr;
    }
    if (!d->font)
        d->font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    {
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, d->font);
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        SIZE size{};
        // The width of all 52 letters divided by 26 is twice the average width; adding one and
        // halving rounds it. For cx = 312: 312/26 = 12, then (12+1)/2 = 6.
        GetTextExtentPoint32(screen, kAlphabet, 52, &size);
        TEXTMETRICA tm{};
        GetTextMetrics(screen, &tm);
        d->baseX = std::max<int>(1, (size.cx / 26 + 1) / 2);
        d->baseY = std::max<int>(1, tm.tmHeight);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
    }
    // One horizontal dialog unit is a quarter of baseX, one vertical unit an eighth of baseY. With
    // baseX 6 and baseY 13, a 200×100 template becomes 300×163 pixels.
    auto du = [&](int x, int y) { return POINT{MulDiv(x, d->baseX, 4), MulDiv(y, d->baseY, 8)}; };

    // Kept hidden while the controls are built; shown at the end if the template asked for it.
    DWORD style = t->style & ~WS_VISIBLE;
    DWORD ex = t->exStyle | ((t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    POINT size = du(t->cx, t->cy);
    RECT r{0, 0, size.x, size.y};
    // The template gives the client size. This grows it to the window size, leaving r.left and
    // r.top negative by the frame widths.
    AdjustWindowRectEx(&r, style, FALSE, ex);
    int w = r.right - r.left, hgt = r.bottom - r.top;
    POINT at = du(t->x, t->y);
    HWND topOwner = owner;
    // For a child, the position is shifted by the frame so the client area, not the frame, lands
    // where the template says.
    if (style & WS_CHILD) {
        at.x += r.left;
        at.y += r.top;
    } else {
        // A top-level dialog is owned by the nearest ancestor that is not a child window.
        while (topOwner && (GetWindowLong(topOwner, GWL_STYLE) & WS_CHILD))
            topOwner = GetParent(topOwner);
        RECT around{0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
        if (t->style & DS_CENTER) {
            if (topOwner)
                GetWindowRect(topOwner, &around);
            // Centred on the owner's window, or on the full-screen area when there is no owner.
            at = {(around.left + around.right - w) / 2, (around.top + around.bottom - hgt) / 2};
        } else if (topOwner) {
            POINT origin{0, 0};
            ClientToScreen(topOwner, &origin);
            at = {origin.x + at.x, origin.y + at.y};
        }
        // Keeps the dialog from starting off the top or left edge of the screen.
        at.x = std::max<int>(0, at.x);
        at.y = std::max<int>(0, at.y);
    }
    HWND h = CreateWindowEx(ex, WC_DIALOG, t->caption.c_str(), style, at.x, at.y, w, hgt,
                            (style & WS_CHILD) ? owner : topOwner, nullptr, instance, nullptr);
    if (!h) {
        if (d->ownsFont)
            DeleteObject(d->font);
        delete d;
        return nullptr;
    }
    SetWindowLongPtr(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    SetWindowLongPtr(h, kStateSlot, reinterpret_cast<LONG_PTR>(d));
    for (const DialogItem& item : t->items) {
        POINT p = du(item.x, item.y), s = du(item.cx, item.cy);
        // Items are always created as children of the dialog. An item that fails to create is
        // skipped without error.
        DWORD cs = item.style | WS_CHILD;
        HWND c = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), cs, p.x, p.y, s.x, s.y, h,
                                reinterpret_cast<HMENU>(uintptr_t(item.id)), instance, nullptr);
        if (!c)
            continue;
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);
        // The first default push button in the template becomes the default ID.
        if (item.className == WC_BUTTON && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !d->hasDefId) {
            d->defId = item.id;
            d->hasDefId = true;
        }
    }
    HWND first = FirstTabStop(h);
    // A nonzero WM_INITDIALOG asks for default focus. The first tab stop is looked up again
    // because the procedure may have changed the controls. A zero return leaves focus as the
    // procedure set it.
    if (SendMessage(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(h)) {
        first = FirstTabStop(h);
        if (first)
            FocusControl(h, first, true);
    }
    // The procedure may have destroyed the dialog during WM_INITDIALOG.
    if (!IsWindow(h))
        return nullptr;
    if (t->style & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    return h;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param)
{
    if (!t)
        return -1;
    HWND top = owner;
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD))
        top = GetParent(top);
    // A copy, so the caller's template is untouched. A modal dialog is forced top-level and stays
    // hidden until its owner is disabled.
    DialogTemplate tmpl = *t;
    tmpl.style &= ~(WS_VISIBLE | WS_CHILD);
    HWND dlg = CreateDialogIndirectParam(instance, &tmpl, top, proc, param);
    if (!dlg)
        return -1;
    Dialog* d = DlgOf(dlg);
    // The owner is re-enabled afterwards only if it was disabled here.
    bool ownerWasEnabled = top && IsWindowEnabled(top);
    // EndDialog called during WM_INITDIALOG skips showing; the loop below then exits at once.
    if (!d->ended) {
        if (ownerWasEnabled) {
            EnableWindow(top, FALSE);
            d->disabledOwner = top;
        }
        HWND focus = GetFocus();
        ShowWindow(dlg, SW_SHOW);
        SetActiveWindow(dlg);
        // Showing and activating can move focus; this restores a control the procedure focused
        // during initialisation.
        if (focus && IsChild(dlg, focus) && GetFocus() != focus)
            SetFocus(focus);
        if (auto& hook = CS().modalDialogHook)
            hook(dlg);
    }
    bool quit = false;
    bool closing = false;
    bool scripted = user::runmode::AnswersDialogs();
    user::runmode::ModalLoop modal;
    MSG msg;
    while (IsWindow(dlg) && !DlgOf(dlg)->ended) {
        MSG pending;
        // Only once, when the queue is empty, meaning the dialog has settled.
        if (scripted && !PeekMessage(&pending, nullptr, 0, 0, PM_NOREMOVE)) {
            scripted = false;
            AnswerScripted(dlg);
            continue;
        }
        if (!user::ModalGetMessage(&msg)) {
            // Asked to close the program: the dialog ends as its Cancel would.
            closing = user::runmode::ClosePending();
            quit = !closing;
            break;
        }
        // IsDialogMessage takes the dialog's keyboard navigation; other messages are dispatched
        // normally.
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // -1 on quit or when the dialog was destroyed without a result.
    INT_PTR result = -1;
    if (closing)
        result = IDCANCEL;
    else if (IsWindow(dlg) && !quit)
        result = DlgOf(dlg)->result;
    // Repeated here because EndDialog may never have run, as on quit or destruction.
    if (ownerWasEnabled && IsWindow(top)) {
        EnableWindow(top, TRUE);
        // The owner takes the activation (and with it the keyboard) back, unless the user went to
        // another window of the program meanwhile.
        HWND active = GetActiveWindow();
        if (!active || active == dlg)
            SetActiveWindow(top);
    }
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Dialog* d = IsWindow(dialog) ? DlgOf(dialog) : nullptr;
    if (!d)
        return FALSE;
    d->ended = true;
    d->result = result;
    // The owner of a modal dialog is enabled before the dialog goes, so that it is the window that
    // becomes active. A modeless dialog has no loop to leave: it is only hidden.
    if (d->disabledOwner && IsWindow(d->disabledOwner))
        EnableWindow(d->disabledOwner, TRUE);
    // Hidden only. A modal dialog is destroyed by its loop after the result is read.
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL MapDialogRect(HWND dlg, RECT* r)
{
    Dialog* d = IsDialog(dlg) ? DlgOf(dlg) : nullptr;
    if (!d || !r)
        return FALSE;
    // Same conversion as the template layout: x by baseX/4, y by baseY/8.
    r->left = MulDiv(r->left, d->baseX, 4);
    r->right = MulDiv(r->right, d->baseX, 4);
    r->top = MulDiv(r->top, d->baseY, 8);
    r->bottom = MulDiv(r->bottom, d->baseY, 8);
    return TRUE;
}

// A missing control answers 0, the same as a control that returns 0.
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT m, WPARAM wp, LPARAM lp)
{
    HWND c = GetDlgItem(dlg, id);
    return c ? SendMessage(c, m, wp, lp) : 0;
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text)
{
    HWND c = GetDlgItem(dlg, id);
    return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size)
{
    HWND c = GetDlgItem(dlg, id);
    if (!c) {
        // A missing control leaves an empty string in the buffer.
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return UINT(GetWindowText(c, buffer, size));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned)
{
    char buf[32];
    // A signed value is the UINT's bits read as an int, so 0xFFFFFFFF prints "-1".
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", int(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemText(dlg, id, buf);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned)
{
    char buf[64] = {};
    GetDlgItemText(dlg, id, buf, sizeof buf);
    char* p = buf;
    // Spaces are allowed before and after the number; strtoll also takes a leading sign.
    while (*p == ' ')
        ++p;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    while (end && *end == ' ')
        ++end;
    // The whole text must be one number within the range. "12 " passes, while "12a" and "" fail
    // (end == p for empty text).
    bool ok =
        end && end != p && *end == 0 && (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
    // Catches "-0", which strtoll reads as 0 and the range check would accept.
    if (!isSigned && *p == '-')
        ok = false;
    if (translated)
        *translated = ok;
    return ok ? UINT(v) : 0;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check)
{
    HWND c = GetDlgItem(dlg, id);
    if (!c)
        return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id)
{
    HWND c = GetDlgItem(dlg, id);
    return c ? UINT(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

// Every existing control from `first` to `last` is set, and gaps are skipped. A `check` outside
// the range unchecks them all. The result is always TRUE.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(dlg, id))
            SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
