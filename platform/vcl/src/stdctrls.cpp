/*
 * Draws TLabel captions and wraps native push-button windows. A label splits its caption at
 * newlines; when WordWrap is on and a DC is given, it also wraps each paragraph greedily at
 * blanks, measuring with the parent form's font. Paint stacks those lines at the form's line
 * height, placed by Layout. TButton keeps its caption and owns a child window that UpdateWindow
 * creates under the parent form and recreates when the parent changes. Click passes ModalResult to
 * the form before calling OnClick.
 */
#include "platform/vcl/stdctrls.h"

#include "platform/vcl/forms.h"
#include "platform/winctl.h"

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {}

namespace {
// The parent form's font, else the system's dialog font.
HGDIOBJ LabelFont(const TControl& control)
{
    if (TForm* form = control.Parent())
        return form->Font.Handle();
    return GetStockObject(DEFAULT_GUI_FONT);
}
int LineHeight(const TControl& control)
{
    TForm* form = control.Parent();
    // With no parent form, a line is 16 pixels high.
    return form ? form->Font.LineHeight() : 16;
}
} // namespace

std::vector<std::string> TLabel::Lines(HDC dc) const
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Because of <=, an empty caption gives one empty line and a trailing newline gives a final
    // empty line; "a\nb\n" becomes "a", "b", "".
    while (start <= Caption.size()) {
        size_t end = Caption.find('\n', start);
        if (end == std::string::npos)
            end = Caption.size();
        std::string paragraph = Caption.substr(start, end - start);
        start = end + 1;
        // Without wrapping, or without a DC to measure with, each paragraph stays one line as it
        // is.
        if (!WordWrap || !dc) {
            lines.push_back(paragraph);
            continue;
        }
        // Greedy filling: a word that alone is too wide gets a line of its own.
        std::string line;
        size_t pos = 0;
        // Two blanks in a row yield an empty word, so the doubled blank is kept in the line.
        while (pos <= paragraph.size()) {
            size_t blank = paragraph.find(' ', pos);
            if (blank == std::string::npos)
                blank = paragraph.size();
            std::string word = paragraph.substr(pos, blank - pos);
            pos = blank + 1;
            std::string candidate = line.empty() ? word : line + " " + word;
            SIZE size{};
            // The label's font is selected for each measurement and restored straight after.
            HGDIOBJ old = SelectObject(dc, LabelFont(*this));
            GetTextExtentPoint32A(dc, candidate.c_str(), int(candidate.size()), &size);
            SelectObject(dc, old);
            // An overflowing candidate ends the current line and starts the next with the word;
            // with width 50 and "aa bb" measuring 60, the lines are "aa" and "bb".
            if (size.cx > Width() && !line.empty()) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

void TLabel::Paint(TCanvas& canvas)
{
    std::vector<std::string> lines = Lines(canvas.Handle());
    const int lineHeight = LineHeight(*this);
    const int textHeight = int(lines.size()) * lineHeight;
    // tlCenter splits the spare height; Height 40 with two 16-pixel lines gives y = 4. Text taller
    // than the label gives a negative y.
    int y = Layout == tlCenter ? (Height() - textHeight) / 2 : Layout == tlBottom ? Height() - textHeight : 0;
    for (const std::string& line : lines) {
        canvas.TextOut(0, y, line);
        y += lineHeight;
    }
}

TButton::TButton(TComponent* owner) : TControl(owner) {}

TButton::~TButton()
{
    if (handle_)
        DestroyWindow(handle_);
}

void TButton::SetCaption(const std::string& text)
{
    caption_ = text;
    if (handle_)
        SetWindowText(handle_, caption_.c_str());
}

void TButton::Click()
{
    // A ModalResult other than mrNone is copied to the parent form before OnClick runs.
    if (TForm* form = Parent(); form && ModalResult != mrNone)
        form->ModalResult = ModalResult;
    if (OnClick)
        OnClick(*this);
}

void TButton::UpdateWindow()
{
    // When the parent has changed, the old window is destroyed so that a new one is made under the
    // new parent.
    if (Parent() != windowParent_ && handle_) {
        DestroyWindow(handle_);
        handle_ = nullptr;
    }
    windowParent_ = Parent();
    if (!windowParent_)
        return;
    if (!handle_) {
        handle_ = CreateWindowEx(0, WC_BUTTON, caption_.c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | (Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                 Left(), Top(), Width(), Height(), windowParent_->Handle(), nullptr, nullptr, nullptr);
        // The font is sent only when the form's font has a name; otherwise the button keeps its
        // default font.
        if (handle_ && !windowParent_->Font.Name().empty())
            SendMessage(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(windowParent_->Font.Handle()), FALSE);
        return;
    }
    // An existing window is only moved and resized; the Default style is not applied again.
    MoveWindow(handle_, Left(), Top(), Width(), Height(), TRUE);
}
