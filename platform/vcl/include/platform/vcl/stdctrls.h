// Labels and push buttons for dialogs.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <string>
#include <vector>

// Text painted on the form.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    std::string Caption;
    // Breaks lines at blanks to fit the width; Layout places the lines vertically.
    bool WordWrap = false;
    enum TTextLayout { tlTop, tlCenter, tlBottom } Layout = tlTop;
    void Paint(TCanvas& canvas) override;
    // The lines as painted (after wrapping).
    std::vector<std::string> Lines(HDC dc) const;
};

// A push button: a window of its own on the form. A click sets the form's ModalResult to the
// button's (when not mrNone) and runs OnClick.
class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    TModalResult ModalResult = mrNone;
    // Enter presses the default button, Escape the cancel button.
    bool Default = false;
    bool Cancel = false;
    std::function<void(TButton&)> OnClick;

    HWND Handle() const { return handle_; }
    void Click();
    // Creates or moves the button's window after its form or bounds changed.
    void UpdateWindow();
    void Resized() override { UpdateWindow(); }

private:
    std::string caption_;
    HWND handle_ = nullptr;
    TForm* windowParent_ = nullptr;
};
