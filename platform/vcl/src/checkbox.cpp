// TCheckBox: painted with the form's canvas; a left press and release inside it toggle it.
#include "platform/vcl/checkbox.h"

namespace {
// Side of the square box in pixels. Paint draws a 1-pixel black frame around a white inside and,
// when checked, a black mark inset 3 pixels from each edge.
constexpr int kBoxSide = 13;
}

TCheckBox::TCheckBox(TComponent* owner) : TGraphicControl(owner) {}

void TCheckBox::Click()
{
    Checked = !Checked;
    Invalidate();
    if (OnClick)
        OnClick(*this);
}

void TCheckBox::Paint(TCanvas& canvas)
{
    // With taLeftJustify the box sits at the right edge and the caption starts at 0; otherwise the
    // box is at the left and the text starts 4 pixels past it. For example, at width 100 the
    // right-hand box spans 87 to 100.
    const int boxLeft = Alignment == taLeftJustify ? Width() - kBoxSide : 0;
    const int boxTop = (Height() - kBoxSide) / 2;
    canvas.BrushColor = clBlack;
    canvas.FillRect(RECT{boxLeft, boxTop, boxLeft + kBoxSide, boxTop + kBoxSide});
    canvas.BrushColor = clWhite;
    canvas.FillRect(RECT{boxLeft + 1, boxTop + 1, boxLeft + kBoxSide - 1, boxTop + kBoxSide - 1});
    if (Checked) {
        canvas.BrushColor = clBlack;
        canvas.FillRect(RECT{boxLeft + 3, boxTop + 3, boxLeft + kBoxSide - 3, boxTop + kBoxSide - 3});
    }
    const int textLeft = Alignment == taLeftJustify ? 0 : kBoxSide + 4;
    canvas.TextOut(textLeft, std::max(0, (Height() - 13) / 2), Caption);
}

// Remembers whether the left button began the press, so that a release following a press begun
// elsewhere does not toggle the box.
void TCheckBox::MouseDown(TMouseButton button, TShiftState, int, int) { pressed_ = button == mbLeft; }

void TCheckBox::MouseUp(TMouseButton button, TShiftState, int x, int y)
{
    // Coordinates are relative to the control. The form sends the release to the captured control
    // even when the pointer has left it, so this test is what stops a toggle after the pointer is
    // dragged off.
    const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    if (button == mbLeft && pressed_ && inside)
        Click();
    if (button == mbLeft)
        pressed_ = false;
}
