// A check box drawn on its form: a box and its text, toggled by a click.
#pragma once

#include "platform/vcl/controls.h"

#include <functional>
#include <string>

enum TLeftRight { taLeftJustify, taRightJustify };

class TCheckBox : public TGraphicControl {
public:
    explicit TCheckBox(TComponent* owner);

    std::string Caption;
    bool Checked = false;
    // Where the box is: taRightJustify puts it left of the text, taLeftJustify puts the text first.
    TLeftRight Alignment = taRightJustify;
    int TabOrder = 0;
    std::function<void(TCheckBox&)> OnClick;

    // Toggles the box and runs OnClick, as a click on it does.
    void Click();

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool pressed_ = false;
};
