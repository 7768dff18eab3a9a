/*
 * Implements TForm, a top-level window that paints its drawn controls, hit-tests them and feeds
 * them mouse input, and TApplication, which owns the message loop, the list of forms and the
 * delayed destruction of released forms. Every window message runs through TForm::WindowProc
 * inside a HandlerScope that raises the form's handler depth. Release hides a form and posts
 * CM_RELEASE to a hidden message window, whose UtilityProc deletes the form only once the depth is
 * back to zero. ShowModal either hands the dialog to the modal answerer or runs a nested loop
 * until ModalResult is set. Exceptions from handlers go to Application->HandleException.
 */
#include "platform/vcl/forms.h"

#include "platform/desktop_feedback.h"
#include "platform/run_mode.h"
#include "platform/user_backend.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "vcl_state.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

// The class name also identifies form windows: FromHandle reads GWLP_USERDATA only on windows of
// this class.
constexpr const char* kFormClass = "TVclForm";
constexpr const char* kUtilityClass = "TVclApplication";
// Posted to the application's window: destroy a released form once its handlers have returned.
constexpr UINT CM_RELEASE = WM_APP + 0x100;

void RegisterClasses()
{
    WNDCLASS wc{};
    // Registered only when not yet known, so later forms skip this.
    if (!GetClassInfo(nullptr, kFormClass, &wc)) {
        wc = WNDCLASS{};
        // DefWindowProc is only the class procedure; each form swaps in TForm::WindowProc after
        // storing its pointer.
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = kFormClass;
        wc.hCursor = nullptr; // the form sets its cursor itself
        RegisterClass(&wc);
    }
}

DWORD StyleOf(TBorderStyle style)
{
    switch (style) {
    case bsNone:
        return WS_POPUP;
    case bsSingle:
        return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    case bsDialog:
        return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    case bsToolWindow:
        return WS_POPUP | WS_CAPTION | WS_SYSMENU;
    default:
        return WS_OVERLAPPEDWINDOW;
    }
}

DWORD ExStyleOf(TBorderStyle style, TFormStyle formStyle)
{
    // Tool-window borders get the tool-window style, dialog borders the modal frame, and
    // fsStayOnTop the topmost flag.
    DWORD ex = (style == bsToolWindow || style == bsSizeToolWin) ? WS_EX_TOOLWINDOW : 0;
    if (style == bsDialog)
        ex |= WS_EX_DLGMODALFRAME;
    if (formStyle == fsStayOnTop)
        ex |= WS_EX_TOPMOST;
    return ex;
}

TShiftState ShiftOf(WPARAM wParam)
{
    TShiftState s = 0;
    if (wParam & MK_SHIFT)
        s |= ssShift;
    if (wParam & MK_CONTROL)
        s |= ssCtrl;
    if (wParam & MK_LBUTTON)
        s |= ssLeft;
    if (wParam & MK_RBUTTON)
        s |= ssRight;
    if (wParam & MK_MBUTTON)
        s |= ssMiddle;
    // The button and Shift/Ctrl bits come with the message. Alt is not among them and is read from
    // the key state, where negative means down.
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

// Client coordinates are signed 16-bit halves. The cast keeps negative values, which arrive while
// the form holds the capture and the pointer is left of or above it.
int SignedLow(LPARAM l) { return int(short(LOWORD(l))); }
int SignedHigh(LPARAM l) { return int(short(HIWORD(l))); }

} // namespace

// ---- TForm --------------------------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TComponent(owner)
{
    RegisterClasses();
    // Created hidden at 320 by 240 with the initial border and form styles. If creation fails, the
    // throw comes before the form is added to Application's list.
    handle_ = CreateWindowEx(ExStyleOf(borderStyle_, formStyle_), kFormClass, "", StyleOf(borderStyle_), 0, 0, 320, 240,
                             nullptr, nullptr, nullptr, nullptr);
    if (!handle_)
        throw EOutOfResources();
    // The pointer is stored before the procedure is replaced, so WindowProc always finds the form;
    // messages before that reach DefWindowProc.
    SetWindowLongPtr(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtr(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm::WindowProc));
    Application->forms_.push_back(this);
}

TForm::~TForm()
{
    // OnDestroy runs first, while the controls and members still exist. DoDestroy lets it run once
    // even if TApplication already called it.
    DoDestroy();
    // Owned components go while the form's own members still exist.
    while (!Components().empty())
        delete Components().back();
    auto& forms = Application->forms_;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Application->mainForm_ == this)
        Application->mainForm_ = nullptr;
    if (handle_) {
        // Clearing the pointer first sends messages during DestroyWindow through WindowProc to
        // DefWindowProc, not to the form being destroyed.
        SetWindowLongPtr(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

// Returns null for any handle that is not a live form window, so a queued request about a deleted
// form is ignored.
TForm* TForm::FromHandle(HWND window)
{
    // Window handles are never given out twice, so the handle of a destroyed form finds nothing
    // even when a new form lives at the old one's address.
    char name[32] = {};
    if (!IsWindow(window) || !GetClassName(window, name, sizeof name) || std::strcmp(name, kFormClass) != 0)
        return nullptr;
    return reinterpret_cast<TForm*>(GetWindowLongPtr(window, GWLP_USERDATA));
}

// Position and size describe the whole window rectangle, frame included; ClientWidth and
// ClientHeight give the inner area.
int TForm::Left() const
{
    RECT r{};
    GetWindowRect(handle_, &r);
    return r.left;
}
int TForm::Top() const
{
    RECT r{};
    GetWindowRect(handle_, &r);
    return r.top;
}
int TForm::Width() const
{
    RECT r{};
    GetWindowRect(handle_, &r);
    return r.right - r.left;
}
int TForm::Height() const
{
    RECT r{};
    GetWindowRect(handle_, &r);
    return r.bottom - r.top;
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    SetWindowPos(handle_, nullptr, left, top, std::max(width, 0), std::max(height, 0), SWP_NOZORDER | SWP_NOACTIVATE);
}

int TForm::ClientWidth() const
{
    RECT r{};
    GetClientRect(handle_, &r);
    return r.right;
}
int TForm::ClientHeight() const
{
    RECT r{};
    GetClientRect(handle_, &r);
    return r.bottom;
}

void TForm::SetClientSize(int width, int height)
{
    // The frame adds the window size minus the client size. For example, a 336-wide window with a
    // 320-wide client area and a wanted width of 400 becomes 416.
    SetWidth(Width() - ClientWidth() + width);
    SetHeight(Height() - ClientHeight() + height);
}

void TForm::ApplyStyle()
{
    // WS_VISIBLE and WS_DISABLED are carried over, so changing the border neither shows, hides,
    // enables nor disables the form. SWP_FRAMECHANGED applies the new frame.
    DWORD visible = GetWindowLong(handle_, GWL_STYLE) & WS_VISIBLE;
    DWORD disabled = GetWindowLong(handle_, GWL_STYLE) & WS_DISABLED;
    SetWindowLong(handle_, GWL_STYLE, LONG(StyleOf(borderStyle_) | visible | disabled));
    SetWindowLong(handle_, GWL_EXSTYLE, LONG(ExStyleOf(borderStyle_, formStyle_)));
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::ApplyTopMost()
{
    // Moves the window into or out of the topmost band without moving, sizing or activating it.
    SetWindowPos(handle_, formStyle_ == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    if (style == borderStyle_)
        return;
    borderStyle_ = style;
    ApplyStyle();
}

void TForm::SetFormStyle(TFormStyle style)
{
    if (style == formStyle_)
        return;
    formStyle_ = style;
    ApplyTopMost();
}

void TForm::SetColor(TColor colour)
{
    if (colour == color_)
        return;
    color_ = colour;
    InvalidateRect(handle_, nullptr, TRUE);
}

std::string TForm::Caption() const { return user::WindowTextNow(handle_); }
void TForm::SetCaption(const std::string& text) { SetWindowText(handle_, text.c_str()); }

bool TForm::Enabled() const { return IsWindowEnabled(handle_); }
void TForm::SetEnabled(bool value) { EnableWindow(handle_, value); }

void TForm::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    // The cursor changes now only when the pointer is over the form's own window; otherwise
    // WM_SETCURSOR applies cursor_ later.
    POINT p{};
    if (GetCursorPos(&p) && WindowFromPoint(p) == handle_)
        ::SetCursor(CursorHandle(cursor_));
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(*this);
}

void TForm::DoDestroy()
{
    // Runs OnDestroy at most once, though both TApplication's destructor and ~TForm call this. Its
    // exceptions are reported rather than thrown out of a destructor.
    if (destroyed_)
        return;
    destroyed_ = true;
    if (!OnDestroy)
        return;
    try {
        OnDestroy(*this);
    } catch (const std::exception& e) {
        Application->HandleException(e);
    }
}

void TForm::SetVisible(bool value)
{
    if (value == visible_)
        return;
    if (value) {
        // Showing again cancels a pending destruction, because UtilityProc deletes only forms that
        // are still released.
        released_ = false;
        visible_ = true;
        if (TitleFromApplication)
            SetCaption(Application->Title());
        if (OnShow)
            OnShow(*this);
        // OnShow runs before the window appears and may call Hide, which clears visible_ and stops
        // the show here.
        if (!visible_)
            return; // the handler hid it again
        ShowWindow(handle_, SW_SHOW);
        if (formStyle_ == fsStayOnTop)
            ApplyTopMost();
    } else {
        // OnHide runs while visible_ is still true.
        if (OnHide)
            OnHide(*this);
        visible_ = false;
        ShowWindow(handle_, SW_HIDE);
    }
}

void TForm::Show()
{
    SetVisible(true);
    if (visible_) {
        // Unlike SetVisible, Show also raises the form. visible_ is checked because OnShow may
        // have hidden it.
        BringWindowToTop(handle_);
        if (formStyle_ == fsStayOnTop)
            ApplyTopMost();
    }
}

void TForm::Hide() { SetVisible(false); }

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(*this, canClose);
    return canClose;
}

void TForm::Close()
{
    // A modal form only gets mrCancel, and only if CloseQuery agrees. ShowModal's loop then hides
    // it; OnClose is not called.
    if (modal_) {
        if (CloseQuery())
            ModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    // By default the main form is freed and any other form hidden, and OnClose may change that.
    // For the main form, any action except caNone terminates the application; for others, caFree
    // or an unlisted action releases the form.
    TCloseAction action = Application->MainForm() == this ? caFree : caHide;
    if (OnClose)
        OnClose(*this, action);
    if (action == caNone)
        return;
    if (Application->MainForm() == this) {
        Application->Terminate();
    } else if (action == caHide) {
        Hide();
    } else if (action == caMinimize) {
        ShowWindow(handle_, SW_MINIMIZE);
    } else {
        Release();
    }
}

void TForm::Release()
{
    // Release may run inside the form's own handlers. Hiding, stopping the timers and dropping the
    // capture happen now, but the destroy request is posted now only when no handler of the form
    // is running.
    released_ = true;
    visible_ = false;
    ShowWindow(handle_, SW_HIDE);
    ForEachOwned([](TComponent& c) {
        if (auto* timer = dynamic_cast<TTimer*>(&c))
            timer->SetEnabled(false);
    });
    EndCapture();
    if (handlerDepth_ == 0)
        Application->ScheduleDestroy(this);
}

TForm::HandlerScope::HandlerScope(TForm* form)
{
    // No scope is made without a form, as for a timer with none. When the scope of a released form
    // ends, the callback posts another destroy request, and UtilityProc acts only on one posted
    // once the depth is zero.
    if (form)
        depth_.emplace(form->handlerDepth_, [form] {
            if (form->released_)
                Application->ScheduleDestroy(form);
        });
}

TForm::HandlerScope::~HandlerScope() = default;

TModalResult TForm::ShowModal()
{
    // A form already shown, or already inside ShowModal, cannot be made modal.
    if (visible_ || modal_)
        throw EInvalidOperation("Cannot make a visible window modal");
    // The other forms are disabled for as long as this one is modal; a press in progress ends.
    std::vector<HWND> disabled;
    // Only visible, enabled forms are disabled and recorded, so Restore re-enables exactly those
    // and leaves alone any form something else had disabled.
    for (TForm* f : Application->Forms())
        if (f != this && IsWindowVisible(f->handle_) && IsWindowEnabled(f->handle_)) {
            disabled.push_back(f->handle_);
            EnableWindow(f->handle_, FALSE);
        }
    if (GetCapture())
        ReleaseCapture();
    modal_ = true;
    ModalResult = mrNone;
    struct Restore {
        TForm* form;
        std::vector<HWND>& windows;
        // Runs on every way out (answered, looped or thrown); IsWindow skips forms deleted in the
        // meantime.
        ~Restore()
        {
            form->modal_ = false;
            for (HWND h : windows)
                if (IsWindow(h))
                    EnableWindow(h, TRUE);
        }
    } restore{this, disabled};

    if (AnswersModalDialogs()) {
        TModalDialogInfo info;
        info.kind = DialogKind;
        info.caption = Caption();
        std::vector<TButton*> buttons;
        // The answerer gets the labels' captions joined by newlines as the text, and the buttons
        // in the order they were added. A button flagged Default wins over the active control, and
        // a later Default or Cancel button replaces an earlier one.
        for (TControl* c : controls_) {
            if (auto* label = dynamic_cast<TLabel*>(c)) {
                if (!info.text.empty())
                    info.text += "\n";
                info.text += label->Caption;
            }
            if (auto* button = dynamic_cast<TButton*>(c)) {
                if (button->Default || (info.defaultButton < 0 && button == ActiveControl))
                    info.defaultButton = int(buttons.size());
                if (button->Cancel)
                    info.cancelButton = int(buttons.size());
                info.buttons.push_back(button->Caption());
                buttons.push_back(button);
            }
        }
        int chosen = AnswerModalDialog(info);
        if (chosen >= 0 && chosen < int(buttons.size())) {
            ModalResult = buttons[size_t(chosen)]->ModalResult;
            // The chosen button's OnClick runs as if it had been pressed. A choice outside the
            // list, or a button whose ModalResult is mrNone, ends as mrCancel.
            if (buttons[size_t(chosen)]->OnClick)
                buttons[size_t(chosen)]->OnClick(*buttons[size_t(chosen)]);
        }
        if (ModalResult == mrNone)
            ModalResult = mrCancel;
        return ModalResult;
    }

    Show();
    if (ActiveControl && ActiveControl->Handle())
        SetFocus(ActiveControl->Handle());
    {
        // A request to close the program ends the form as its Cancel would.
        user::runmode::ModalLoop modal;
        // The nested loop runs until a button or Close sets ModalResult, the application
        // terminates, or the run mode asks to close.
        while (ModalResult == mrNone && !Application->Terminated() && !user::runmode::ClosePending())
            Application->HandleMessage();
    }
    // A pending close request is answered as Cancel, while termination alone leaves mrNone.
    if (ModalResult == mrNone && user::runmode::ClosePending())
        ModalResult = mrCancel;
    Hide();
    return ModalResult;
}

TControl* TForm::ControlAt(int x, int y) const
{
    // Searched newest first, so the last added control lies on top. Hidden, disabled and button
    // controls are skipped; buttons are handled through WM_COMMAND.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || !c->Enabled() || dynamic_cast<TButton*>(c))
            continue;
        RECT r = c->BoundsRect();
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return c;
    }
    return nullptr;
}

void TForm::EndCapture()
{
    // The buttons still held belong to the press that ended: their releases go nowhere.
    lostButtons_ |= buttonsDown_;
    buttonsDown_ = 0;
    if (TControl* c = captureControl_) {
        // The pointer is cleared before ReleaseCapture, so the WM_CAPTURECHANGED it causes finds
        // no capture and does not run EndCapture again.
        captureControl_ = nullptr;
        if (GetCapture() == handle_)
            ReleaseCapture();
        c->MouseCaptureLost();
    }
}

void TForm::MouseButton(TMouseButton button, bool down, WPARAM wParam, LPARAM lParam)
{
    int x = SignedLow(lParam), y = SignedHigh(lParam);
    TShiftState shift = ShiftOf(wParam);
    unsigned bit = 1u << button;
    if (down) {
        // A press goes to the captured control if there is one, else to the control under the
        // pointer. A new press of a button clears that button's lost mark.
        TControl* c = captureControl_ ? captureControl_ : ControlAt(x, y);
        buttonsDown_ |= bit;
        lostButtons_ &= ~bit;
        if (!c) {
            // A left press on empty form area arms OnClick for the matching release.
            if (button == mbLeft)
                formPressed_ = true;
            return;
        }
        captureControl_ = c;
        // The form captures the mouse, so moves and the release reach the control even outside the
        // window.
        if (GetCapture() != handle_)
            SetCapture(handle_);
        c->MouseDown(button, shift, x - c->Left(), y - c->Top());
        return;
    }
    // Swallows, once, the release of a button whose press was cut off by EndCapture.
    if (lostButtons_ & bit) {
        lostButtons_ &= ~bit;
        return;
    }
    TControl* c = captureControl_ ? captureControl_ : ControlAt(x, y);
    buttonsDown_ &= ~bit;
    // The capture ends only when the last held button is released. For example, with left and
    // right down, releasing left keeps it for right.
    if (captureControl_ && buttonsDown_ == 0) {
        // Forget the capture first: its release must not count as losing it.
        captureControl_ = nullptr;
        if (GetCapture() == handle_)
            ReleaseCapture();
    }
    if (c) {
        c->MouseUp(button, shift, x - c->Left(), y - c->Top());
        return;
    }
    // OnClick fires for a left release on empty area after a left press that also began on empty
    // area.
    if (button == mbLeft && formPressed_) {
        formPressed_ = false;
        if (OnClick)
            OnClick(*this);
    }
}

void TForm::Paint(HDC dc, const RECT& area)
{
    // With clNone the background is left unpainted, since WM_ERASEBKGND does no erasing.
    if (color_ != clNone) {
        HBRUSH brush = CreateSolidBrush(ColorToRGB(color_));
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }
    // Iterates a copy, so a control's Paint that changes the list does not disturb the loop.
    std::vector<TControl*> controls = controls_;
    for (TControl* c : controls) {
        // Buttons are skipped here; each has its own window handle.
        if (!c->Visible() || dynamic_cast<TButton*>(c))
            continue;
        RECT r = c->BoundsRect(), clip;
        if (!IntersectRect(&clip, &r, &area))
            continue;
        TCanvas canvas(dc, POINT{c->Left(), c->Top()}, &clip);
        canvas.Font = Font.Handle();
        c->Paint(canvas);
        // Removes the clip region, so the next control and OnPaint are not limited to this
        // control's area.
        SelectClipRgn(dc, nullptr);
    }
    if (OnPaint)
        OnPaint(*this);
}

void TForm::ClickButton(TButton* button)
{
    // A disabled button is not clicked by Enter or Escape either.
    if (button && IsWindowEnabled(button->Handle()))
        button->Click();
}

LRESULT TForm::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null before the constructor stores the pointer and after the destructor clears it; such
    // messages get default handling.
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!form)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Each message counts as a handler of the form, so a Release during it waits until it returns.
    HandlerScope scope(form);
    try {
        return form->HandleMessage(message, wParam, lParam);
    } catch (const std::exception& e) {
        Application->HandleException(e);
        return 0;
    }
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(handle_, &ps);
        if (dc)
            Paint(dc, ps.rcPaint);
        EndPaint(handle_, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased so the system never clears it; Paint fills it with
        // color_ instead.
        return 1;
    case WM_SIZE:
        if (OnResize)
            OnResize(*this);
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_SETCURSOR:
        // Only over the client area: the captured or hovered control's own cursor wins, else the
        // form's. Frame areas keep default handling.
        if (LOWORD(lParam) == HTCLIENT) {
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(handle_, &p);
            TControl* c = captureControl_ ? captureControl_ : ControlAt(p.x, p.y);
            TCursor cursor = c && c->Cursor != crDefault ? c->Cursor : cursor_;
            ::SetCursor(CursorHandle(cursor));
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE: {
        int x = SignedLow(lParam), y = SignedHigh(lParam);
        if (TControl* c = captureControl_ ? captureControl_ : ControlAt(x, y))
            c->MouseMove(ShiftOf(wParam), x - c->Left(), y - c->Top());
        else if (OnMouseMove)
            OnMouseMove(*this, ShiftOf(wParam), x, y);
        return 0;
    }
    case WM_CHAR: {
        // Only the low byte of the character code is passed on.
        char key = char(wParam);
        if (OnKeyPress)
            OnKeyPress(*this, key);
        return 0;
    }
    case WM_LBUTTONDOWN:
        MouseButton(mbLeft, true, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        MouseButton(mbLeft, false, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        MouseButton(mbRight, true, wParam, lParam);
        return 0;
    case WM_RBUTTONUP:
        MouseButton(mbRight, false, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
        MouseButton(mbMiddle, true, wParam, lParam);
        return 0;
    case WM_MBUTTONUP:
        MouseButton(mbMiddle, false, wParam, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // Capture taken by another window (lParam is the new owner) cuts the current press, while
        // capture taken by this form keeps it.
        if (reinterpret_cast<HWND>(lParam) != handle_ && captureControl_)
            EndCapture();
        return 0;
    case WM_COMMAND:
        // A button's click arrives as a notification naming its window, and the first button with
        // that window is clicked.
        if (HIWORD(wParam) == BN_CLICKED)
            for (TControl* c : controls_)
                if (auto* b = dynamic_cast<TButton*>(c); b && b->Handle() == reinterpret_cast<HWND>(lParam)) {
                    b->Click();
                    break;
                }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            for (TControl* c : controls_)
                if (auto* b = dynamic_cast<TButton*>(c); b && (wParam == VK_RETURN ? b->Default : b->Cancel)) {
                    ClickButton(b);
                    return 0;
                }
            if (wParam == VK_ESCAPE && modal_)
                ModalResult = mrCancel;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProc(handle_, message, wParam, lParam);
}

// ---- TApplication -------------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    // Handles are collected first because OnDestroy handlers may delete forms; FromHandle then
    // skips any form already gone.
    std::vector<HWND> windows;
    for (TForm* form : forms_)
        windows.push_back(form->Handle());
    // A form's OnDestroy may delete other forms.
    for (HWND window : windows)
        if (TForm* form = TForm::FromHandle(window))
            form->DoDestroy();
    // Owned components, forms owned by the application among them, go first, then any form still
    // listed that other owners did not delete.
    while (!Components().empty())
        delete Components().back();
    while (!forms_.empty())
        delete forms_.back();
    if (utility_)
        DestroyWindow(utility_);
    // The quit that ended this application must not end the next one.
    if (terminated_) {
        MSG msg{};
        while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }
}

void TApplication::Initialize(int argc, char** argv)
{
    params_.assign(argv, argv + argc);
    char buffer[4096];
    // The executable's path from /proc, else argv[0], else "".
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    exeName_ = n > 0 ? std::string(buffer, size_t(n)) : (argc > 0 ? argv[0] : "");
    // The run mode's close (input script, screenshot, SIGTERM) closes the main form as its close box does.
    user::runmode::SetCloseAction([] {
        // Posted rather than called, so the close passes through the message loop like a click on
        // the close box.
        if (Application->MainForm())
            PostMessage(Application->MainForm()->Handle(), WM_CLOSE, 0, 0);
        else
            Application->Terminate();
    });
}

std::string TApplication::ParamStr(int i) const
{
    if (i == 0)
        return exeName_;
    // Any index outside 1 to argc-1, other than 0, gives "".
    return i > 0 && i < int(params_.size()) ? params_[size_t(i)] : std::string();
}

void TApplication::SetTitle(const std::string& title)
{
    title_ = title;
    // The task bar's text: what the desktop shows for the forms without a caption.
    user::SetApplicationTitle(title);
    for (TForm* f : forms_)
        if (f->TitleFromApplication)
            f->SetCaption(title_);
}

void TApplication::Run()
{
    // Shows the main form unless Terminate was called before Run.
    if (mainForm_ && !terminated_)
        mainForm_->Show();
    while (!terminated_)
        HandleMessage();
}

void TApplication::Terminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::Dispatch(const MSG& msg)
{
    // Enter and Escape go to the form of the focused button, as a dialog's keys do.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) && msg.hwnd) {
        HWND top = msg.hwnd;
        // Climbs from a focused child window, such as a button, to its top-level form, so Enter
        // and Escape reach the form's WM_KEYDOWN handling.
        while (GetWindowLong(top, GWL_STYLE) & WS_CHILD)
            top = GetParent(top);
        if (top != msg.hwnd) {
            SendMessage(top, WM_KEYDOWN, msg.wParam, msg.lParam);
            return;
        }
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

void TApplication::HandleMessage()
{
    MSG msg{};
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    // WM_QUIT (0) or an error (-1) ends the loop.
    if (got == 0 || got == -1) {
        terminated_ = true;
        return;
    }
    Dispatch(msg);
}

void TApplication::ProcessMessages()
{
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        Dispatch(msg);
    }
}

void TApplication::HandleException(const std::exception& e)
{
    // An OnException handler replaces the default error box entirely.
    if (OnException) {
        OnException(e);
        return;
    }
    ShowException(e);
}

void TApplication::ShowException(const std::exception& e)
{
    std::unique_ptr<TForm> box(CreateMessageDialog(e.what(), mtError, MsgDlgButtons({mbOK})));
    box->SetCaption(title_);
    box->DialogKind = TDialogKind::Exception;
    box->ShowModal();
}

LRESULT TApplication::UtilityProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CM_RELEASE) {
        // Looked up by handle, so a request for a form deleted in the meantime finds nothing.
        TForm* form = TForm::FromHandle(reinterpret_cast<HWND>(wParam));
        // Destroyed only once no handler of it runs; the last one to return asks again.
        if (form && form->released_ && form->handlerDepth_ == 0) {
            form->DoDestroy();
            delete form;
        }
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void TApplication::ScheduleDestroy(TForm* form)
{
    if (!utility_) {
        WNDCLASS wc{};
        if (!GetClassInfo(nullptr, kUtilityClass, &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = &TApplication::UtilityProc;
            wc.lpszClassName = kUtilityClass;
            RegisterClass(&wc);
        }
        // A message-only window that is never shown and only receives the posted requests.
        utility_ = CreateWindowEx(0, kUtilityClass, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    // The handle is posted rather than the pointer, so a request outliving its form cannot reach
    // freed memory.
    PostMessage(utility_, CM_RELEASE, reinterpret_cast<WPARAM>(form->Handle()), 0);
}

TApplication* Application = new TApplication;
static TScreen g_screen;
TScreen* Screen = &g_screen;

VclState& TheVclState()
{
    // Never destroyed: a timer or a form may go while the process exits.
    static VclState* state = new VclState;
    return *state;
}

void ResetApplication()
{
    // Deleting the old application destroys its forms and components before the new one starts
    // with empty lists.
    delete Application;
    Application = new TApplication;
    // The forms' timers went with their forms. A timer without a form that outlives the reset
    // keeps its window-manager id until it is freed (so no new timer can be given that id) but
    // no longer ticks into the new run.
    TheVclState() = VclState{};
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }
int TScreen::BitsPerPixel() const
{
    HDC dc = GetDC(nullptr);
    // Reports the colour depth of the whole screen's device context.
    int bits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    return bits;
}
