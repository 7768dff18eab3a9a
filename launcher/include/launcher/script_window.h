// The windows a script makes with NEWWINDOW: a borderless form filled by one sprite view, shaped by
// a region when asked, closing itself after a set time, shrinking away on POSHHIDE, and turning its
// showing, hiding and the view's mouse events into calls of script procedures.
#pragma once

#include "launcher/region_data.h"
#include "launcher/script_objects.h"
#include "launcher/sprite_view.h"

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <cstdint>
#include <string>

namespace launcher {

class TInterpreter;

class TWindow : public TForm, public IShapedForm, public TReleasedObject {
public:
    TWindow(TComponent* owner, TInterpreter& interpreter, std::string windowName);
    ~TWindow() override;

    TSpriteView* SpriteView = nullptr;
    TTimer* CloseTimer = nullptr;
    TFormShaper FormShaper;
    TTimer* MouseExitFixTimer = nullptr;

    TInterpreter& Interpreter() const { return interpreter_; }
    const std::string& WindowName() const { return windowName_; }
    const std::string& NameUnderMouse() const { return nameUnderMouse_; }
    int32_t CloseAfter() const { return closeAfter_; }
    void SetCloseAfter(int32_t ms);

    // Runs the procedure of that name; false for an empty name or one that names no procedure.
    bool FireEvent(const std::string& name, bool notify);
    // The first hot spot (in name order) of this sprite with exactly this colour.
    THotSpot* FindHotSpot(TSprite* sprite, COLORREF colour) const;
    void FitView();
    // Shrinks the window to its centre over 400 ms, hides it and restores its bounds.
    void PoshHide();

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormHide();
    void FormResize();
    void SpriteViewMouseDown(TMouseButton button, TSprite* sprite, bool hotSpot, COLORREF colour);
    void SpriteViewMouseUp(TMouseButton button, TSprite* sprite, bool hotSpot, COLORREF colour);
    void SpriteViewMouseMove(TSprite* sprite, bool hotSpot, COLORREF colour);
    void SpriteViewClick(TSprite* sprite, bool hotSpot, COLORREF colour);
    void MouseExitFixTimerTimer();
    void CloseTimerTimer();

    // IShapedForm
    HWND WindowHandle() override { return Handle(); }
    bool FormVisible() override { return Visible(); }
    // TReleasedObject: the interpreter lets go of the window.
    void Release() override { TForm::Release(); }

private:
    // The event name prefix for a view event: the window, the hot spot, or the sprite; empty when
    // a hot-spot colour names no hot spot.
    std::string Target(TSprite* sprite, bool hotSpot, COLORREF colour) const;
    bool CloseRequested() const;

    TInterpreter& interpreter_;
    std::string windowName_;
    std::string nameUnderMouse_;
    int32_t closeAfter_ = 0;
};

// The window whose view holds the sprite, or null.
TWindow* WindowOf(TSprite& sprite);
// The windows' cursor (LAUNCH's hourglass) for every script window, then the waiting messages.
void SetScriptWindowsCursor(bool hourGlass);

} // namespace launcher
