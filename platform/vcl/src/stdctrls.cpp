#include "platform/vcl/stdctrls.h"

#include "platform/winctl.h"

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {}

void TLabel::Paint(TCanvas& canvas)
{
    int y = 0;
    size_t start = 0;
    while (start <= Caption.size()) {
        size_t end = Caption.find('\n', start);
        if (end == std::string::npos) end = Caption.size();
        canvas.TextOut(0, y, Caption.substr(start, end - start));
        y += 16;
        start = end + 1;
    }
}

TButton::TButton(TComponent* owner) : TControl(owner) {}

TButton::~TButton()
{
    if (handle_) DestroyWindow(handle_);
}

void TButton::SetCaption(const std::string& text)
{
    caption_ = text;
    if (handle_) SetWindowText(handle_, caption_.c_str());
}

void TButton::Click()
{
    if (TForm* form = Parent(); form && ModalResult != mrNone) form->ModalResult = ModalResult;
    if (OnClick) OnClick(*this);
}

void TButton::UpdateWindow()
{
    if (Parent() != windowParent_ && handle_) {
        DestroyWindow(handle_);
        handle_ = nullptr;
    }
    windowParent_ = Parent();
    if (!windowParent_) return;
    if (!handle_) {
        handle_ = CreateWindowEx(0, WC_BUTTON, caption_.c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | (Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), Left(), Top(),
                                 Width(), Height(), windowParent_->Handle(), nullptr, nullptr, nullptr);
        return;
    }
    MoveWindow(handle_, Left(), Top(), Width(), Height(), TRUE);
}
