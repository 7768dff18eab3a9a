/*
 * A script window form hosts a sprite view and turns its mouse events, and the form's show and
 * hide, into runs of script procedures. Each procedure is named after the window, a sprite or a
 * hot spot plus a suffix such as _Click. A name with no procedure is skipped, and mouse events are
 * dropped once the interpreter requests closing. A close timer closes the window a set time after
 * it is shown, a polling timer raises the _MouseExit the view misses when the cursor leaves the
 * form, and PoshHide shrinks the window toward its centre before hiding it.
 */
#include "launcher/script_window.h"

#include "launcher/interpreter.h"
#include "launcher/stopwatch.h"

#include "platform/clock.h"

#include <cmath>

namespace launcher {

TWindow::TWindow(TComponent* owner, TInterpreter& interpreter, std::string windowName)
    : TForm(owner), FormShaper(this), interpreter_(interpreter), windowName_(std::move(windowName))
{
    SetCaption("Window");
    SetColor(clBlack);

    SpriteView = new TSpriteView(this);
    SpriteView->SetParent(this);
    SpriteView->SetColor(clBlack);
    SpriteView->PixelFormat = pfDevice;
    SpriteView->OnMouseDown = [this](TSpriteView&, TMouseButton b, TShiftState, int, int, TSprite* s, bool h,
                                     COLORREF c) { SpriteViewMouseDown(b, s, h, c); };
    SpriteView->OnMouseUp = [this](TSpriteView&, TMouseButton b, TShiftState, int, int, TSprite* s, bool h,
                                   COLORREF c) { SpriteViewMouseUp(b, s, h, c); };
    SpriteView->OnMouseMove = [this](TSpriteView&, TShiftState, int, int, TSprite* s, bool h, COLORREF c) {
        SpriteViewMouseMove(s, h, c);
    };
    SpriteView->OnClick = [this](TSpriteView&, TShiftState, TSprite* s, bool h, COLORREF c) {
        SpriteViewClick(s, h, c);
    };
    SpriteView->SetFramesPerSecond(25);
    SpriteView->SetActive(true);

    CloseTimer = new TTimer(this);
    CloseTimer->SetEnabled(false);
    CloseTimer->SetInterval(1000);
    CloseTimer->SetOnTimer([this] { CloseTimerTimer(); });

    MouseExitFixTimer = new TTimer(this);
    MouseExitFixTimer->SetInterval(250);
    MouseExitFixTimer->SetOnTimer([this] { MouseExitFixTimerTimer(); });

    OnShow = [this](TForm&) { FormShow(); };
    OnHide = [this](TForm&) { FormHide(); };
    OnResize = [this](TForm&) { FormResize(); };
    OnCreate = [this](TForm&) { FormCreate(); };
    // Called last, after OnCreate is set, so the create handler can fit the view made above.
    DoCreate();
}

TWindow::~TWindow() { FormShaper.Notification(this, opRemove); }

bool TWindow::CloseRequested() const { return interpreter_.CloseRequested; }

void TWindow::FitView()
{
    SpriteView->SetBounds(0, 0, ClientWidth(), ClientHeight());
    SpriteView->Render();
}

void TWindow::FormCreate() { FitView(); }
void TWindow::FormResize() { FitView(); }

void TWindow::FormShow()
{
    FitView();
    SpriteView->SetActive(true);
    FireEvent(windowName_ + "_Show", true);
    // A close delay set while the window is hidden only starts counting when it is shown.
    if (closeAfter_ > 0)
        CloseTimer->SetEnabled(true);
}

void TWindow::FormHide()
{
    FireEvent(windowName_ + "_Hide", true);
    SpriteView->SetActive(false);
}

void TWindow::SetCloseAfter(int32_t ms)
{
    // The timer is always stopped first. Setting 0 or below keeps it off, even at the next show,
    // since FormShow checks closeAfter_. A positive value starts it at once only when the window
    // is already visible.
    CloseTimer->SetEnabled(false);
    if (ms > 0) {
        CloseTimer->SetInterval(uint32_t(ms));
        if (Visible())
            CloseTimer->SetEnabled(true);
    }
    closeAfter_ = ms;
}

void TWindow::CloseTimerTimer()
{
    CloseTimer->SetEnabled(false);
    Close();
}

bool TWindow::FireEvent(const std::string& name, bool notify)
{
    if (name.empty())
        return false;
    // Only a procedure counts: another kind of object with the same name is ignored and reported
    // as not fired.
    TScriptProcedure* procedure = dynamic_cast<TScriptProcedure*>(interpreter_.Find(name));
    if (!procedure)
        return false;
    interpreter_.Run(procedure, notify);
    return true;
}

THotSpot* TWindow::FindHotSpot(TSprite* sprite, COLORREF colour) const
{
    for (int i = 0; i < interpreter_.Count(); ++i) {
        auto* spot = dynamic_cast<THotSpot*>(interpreter_.ObjectAt(i));
        if (spot && spot->Sprite == sprite && spot->Color == colour)
            return spot;
    }
    return nullptr;
}

// With no sprite the window is the target. A hot-spot hit with no matching THotSpot gives an empty
// name; mouse move then does nothing, while the other handlers look up the bare suffix, such as
// "_Click".
std::string TWindow::Target(TSprite* sprite, bool hotSpot, COLORREF colour) const
{
    if (!sprite)
        return windowName_;
    if (hotSpot) {
        THotSpot* spot = FindHotSpot(sprite, colour);
        return spot ? spot->Name : std::string();
    }
    return sprite->Name;
}

void TWindow::SpriteViewMouseDown(TMouseButton, TSprite* sprite, bool hotSpot, COLORREF colour)
{
    if (!CloseRequested())
        FireEvent(Target(sprite, hotSpot, colour) + "_MouseDown", true);
}

void TWindow::SpriteViewMouseUp(TMouseButton, TSprite* sprite, bool hotSpot, COLORREF colour)
{
    if (!CloseRequested())
        FireEvent(Target(sprite, hotSpot, colour) + "_MouseUp", true);
}

void TWindow::SpriteViewClick(TSprite* sprite, bool hotSpot, COLORREF colour)
{
    if (!CloseRequested())
        FireEvent(Target(sprite, hotSpot, colour) + "_Click", true);
}

void TWindow::SpriteViewMouseMove(TSprite* sprite, bool hotSpot, COLORREF colour)
{
    if (CloseRequested())
        return;
    const std::string target = Target(sprite, hotSpot, colour);
    if (target.empty())
        return;
    // On a change of target the events run in this order: e.g. moving from Logo to Btn gives
    // Logo_MouseExit, Btn_MouseEnter, then Btn_MouseMove.
    if (target != nameUnderMouse_) {
        if (!nameUnderMouse_.empty())
            FireEvent(nameUnderMouse_ + "_MouseExit", true);
        FireEvent(target + "_MouseEnter", true);
    }
    FireEvent(target + "_MouseMove", true);
    nameUnderMouse_ = target;
}

void TWindow::MouseExitFixTimerTimer()
{
    POINT p{};
    if (!GetCursorPos(&p))
        return;
    const int left = Left(), top = Top();
    // Compares screen cursor coordinates to the form's outer bounds; points on the right and
    // bottom edges count as inside.
    if (p.x < left || p.x > left + Width() || p.y < top || p.y > top + Height()) {
        // The name is taken first: the exit event may move the mouse over something else.
        std::string name;
        name.swap(nameUnderMouse_);
        if (!name.empty())
            FireEvent(name + "_MouseExit", true);
    }
}

void TWindow::PoshHide()
{
    // The window stays while the shrink runs, whatever the messages handled meanwhile do.
    HandlerScope scope(this);
    SpriteView->SetVisible(false);
    SpriteView->SetActive(false);
    const int w0 = Width(), h0 = Height(), t0 = Top(), l0 = Left();
    {
        TStopwatch watch;
        watch.Reset();
        watch.Start();
        do {
            // f runs from 0 to about 1 over 400 ms. Each side shrinks by f of its size and the
            // corner moves by f of half of it, so the window shrinks toward its centre: at 200 ms
            // on a 400x300 window, f = 0.5, the corner moves by 100 and 75, and the size is
            // 200x150.
            const double f = double(watch.Elapsed()) / 400.0;
            // Sizes below 0 (the last pass may pass 400 ms) are applied as 0 by the form.
            SetBounds(l0 + int(std::trunc(f * (w0 / 2))), t0 + int(std::trunc(f * (h0 / 2))),
                      int(std::trunc((1 - f) * w0)), int(std::trunc((1 - f) * h0)));
            Application->ProcessMessages();
            // Lets the time pass without spinning (and moves a test's fake clock on).
            if (watch.Elapsed() < 400)
                Sleep(5);
        } while (watch.Elapsed() < 400 && !Application->Terminated() && !Released());
    }
    // The original bounds come back only after hiding, so the next show opens at full size.
    Hide();
    Application->ProcessMessages();
    SetWidth(w0);
    SetHeight(h0);
    SetTop(t0);
    SetLeft(l0);
    SpriteView->SetVisible(true);
    // A window released during the shrink keeps its view inactive.
    if (!Released())
        SpriteView->SetActive(true);
}

TWindow* WindowOf(TSprite& sprite) { return dynamic_cast<TWindow*>(sprite.View().Parent()); }

void SetScriptWindowsCursor(bool hourGlass)
{
    const TCursor cursor = hourGlass ? crHourGlass : crDefault;
    for (TForm* form : Application->Forms())
        if (auto* window = dynamic_cast<TWindow*>(form)) {
            window->SetCursor(cursor);
            window->SpriteView->Cursor = cursor;
        }
    Application->ProcessMessages();
}

} // namespace launcher
