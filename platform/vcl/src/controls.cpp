/*
 * Implements the ownership tree and the base of the drawn controls. A TComponent joins its owner's
 * list when constructed, and the owner deletes its remaining children, newest first, when it goes.
 * A TControl also has a parent form whose controls_ list decides painting and hit-testing. It
 * draws either by invalidating its rectangle in the form's window or, in Repaint, straight into a
 * device context clipped to its bounds. The virtual Paint and mouse methods do nothing here;
 * derived controls override them.
 */
#include "platform/vcl/controls.h"

#include "platform/vcl/forms.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    // Each child's destructor erases itself from this list, so deleting the back shrinks the list
    // until it is empty.
    while (!components_.empty())
        delete components_.back(); // each removes itself
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

TForm* TComponent::OwningForm()
{
    // Walks up the owner chain starting with this object itself, so a form returns itself and a
    // component with no form above it gets null.
    for (TComponent* c = this; c; c = c->owner_)
        if (auto* form = dynamic_cast<TForm*>(c))
            return form;
    return nullptr;
}

void TComponent::ForEachOwned(const std::function<void(TComponent&)>& fn)
{
    // A copy: a handler may free components of the list.
    std::vector<TComponent*> list = components_;
    for (TComponent* c : list) {
        fn(*c);
        c->ForEachOwned(fn);
    }
}

// Only four kinds have their own system cursor; every other value, crDefault included, gives the
// arrow.
HCURSOR CursorHandle(TCursor cursor)
{
    switch (cursor) {
    case crCross:
        return LoadCursor(nullptr, IDC_CROSS);
    case crIBeam:
        return LoadCursor(nullptr, IDC_IBEAM);
    case crHourGlass:
        return LoadCursor(nullptr, IDC_WAIT);
    case crHandPoint:
        return LoadCursor(nullptr, IDC_HAND);
    default:
        return LoadCursor(nullptr, IDC_ARROW);
    }
}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// Detaching from the parent also drops any mouse capture the form holds on this control, so the
// form keeps no pointer to a deleted control.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TForm* parent)
{
    if (parent == parent_)
        return;
    if (parent_) {
        // Invalidated before removal, while parent_ is still set, so the form repaints the spot
        // the control leaves.
        Invalidate();
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (parent_->captureControl_ == this)
            parent_->captureControl_ = nullptr;
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        Invalidate();
    }
    Resized();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes become zero. An unchanged rectangle returns early, without a repaint or a
    // Resized call.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // Invalidating both before and after the change repaints the old area and the new one.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
    Resized();
}

void TControl::SetVisible(bool value)
{
    if (value == visible_)
        return;
    visible_ = value;
    Invalidate();
}

void TControl::Invalidate()
{
    // Does nothing unless the control is on a form that has a window. FALSE requests no erase, and
    // the form paints its own background in Paint.
    if (!parent_ || !parent_->Handle())
        return;
    RECT r = BoundsRect();
    InvalidateRect(parent_->Handle(), &r, FALSE);
}

void TControl::Repaint()
{
    if (!parent_ || !parent_->Handle() || !visible_)
        return;
    HDC dc = GetDC(parent_->Handle());
    if (!dc)
        return;
    RECT clip = BoundsRect();
    // The canvas origin lets the control paint in its own coordinates, and the clip keeps the
    // drawing inside its bounds.
    TCanvas canvas(dc, POINT{left_, top_}, &clip);
    canvas.Font = parent_->Font.Handle();
    Paint(canvas);
    ReleaseDC(parent_->Handle(), dc);
}

void TControl::Paint(TCanvas&) {}
void TControl::MouseDown(TMouseButton, TShiftState, int, int) {}
void TControl::MouseMove(TShiftState, int, int) {}
void TControl::MouseUp(TMouseButton, TShiftState, int, int) {}
