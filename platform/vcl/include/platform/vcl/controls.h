// Components (objects with an owner that frees them), controls, and graphic controls: controls
// without a window of their own, painted on their form and fed its mouse input.
#pragma once

#include "platform/vcl/graphics.h"
#include "platform/vcl/sysutils.h"
#include "platform/winuser.h"

#include <functional>
#include <string>
#include <vector>

class TForm;

// What a component hears of another one it refers to: it was added, or it is going away.
enum TOperation { opInsert, opRemove };

// An object that may own others: an owner frees what it owns, last created first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    int ComponentCount() const { return int(components_.size()); }
    std::string Name;

    // The form this component belongs to, through its owners (null when none).
    TForm* OwningForm();
    // Calls fn for every component owned, directly or below, depth first.
    void ForEachOwned(const std::function<void(TComponent&)>& fn);

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// Keys and buttons held during a mouse or key event.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

// Cursors: crDefault leaves the choice to the parent (the arrow at the top).
using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crHourGlass = -11, crHandPoint = -21;
// The window manager's cursor for a cursor value (the arrow for crDefault).
HCURSOR CursorHandle(TCursor cursor);

// A rectangle of its form's client area with its own painting and mouse handling.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TForm* Parent() const { return parent_; }
    // Places the control on a form (null takes it off); later controls lie above earlier ones.
    void SetParent(TForm* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Negative sides count as 0.
    void SetBounds(int left, int top, int width, int height);
    RECT BoundsRect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }

    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    TCursor Cursor = crDefault;

    // Asks the form to paint the control's rectangle at its next paint.
    void Invalidate();
    // Paints the control at once on its form (nothing when it has no form).
    void Repaint();

    // Painting on the form's canvas in control coordinates, clipped to the control.
    virtual void Paint(TCanvas& canvas);
    // Mouse input in control coordinates. From a press to the release of the last button the
    // control keeps the mouse (moves and the release come here wherever they happen).
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // The press ended without a release (a modal dialog or a window move took the mouse).
    virtual void MouseCaptureLost() {}
    // The bounds changed.
    virtual void Resized() {}

private:
    TForm* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
};

// A control without a window of its own, painted on its parent's canvas.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};
