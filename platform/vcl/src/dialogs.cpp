/*
 * Builds and answers message dialogs. CreateMessageDialog lays out a TForm with an optional icon,
 * a label sized to its text and a centred row of buttons, one marked default and at most one
 * marked cancel; MessageDlg and ShowMessage show it modally. When a modal answerer is set, or the
 * run mode answers, TForm::ShowModal passes a TModalDialogInfo to AnswerModalDialog instead of
 * running a message loop. The shared state counts identical dialogs in a row so that ChooseAnswer
 * can switch to the cancel button once the limit is reached. ButtonName turns a caption into the
 * plain name used for scripted answers and logs.
 */
#include "platform/vcl/dialogs.h"

#include "platform/vcl/stdctrls.h"
#include "vcl_state.h"

#include "platform/message_icon.h"

#include "platform/ansi.h"
#include "platform/run_mode.h"

#include <algorithm>
#include <memory>

namespace {

TModalAnswerer& Answerer() { return TheVclState().answerer; }

using RepeatState = VclState::RepeatedDialog;
RepeatState& Repeats() { return TheVclState().repeats; }

// Both tables are indexed by the button value, from mbYes to mbAll, so their order follows that
// enumeration.
const char* const kButtonCaptions[] = {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All"};
const TModalResult kButtonResults[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll};

// The icon of a message dialog's type, painted from the message boxes' own picture.
class TDialogIcon : public TGraphicControl {
public:
    TDialogIcon(TComponent* owner, TMsgDlgType type) : TGraphicControl(owner)
    {
        // Indexed by the dialog type. The trailing 0 is at mtCustom's place, and
        // CreateMessageDialog never makes an icon for that type.
        static const UINT kinds[] = {MB_ICONEXCLAMATION, MB_ICONHAND, MB_ICONASTERISK, MB_ICONQUESTION, 0};
        // Without a picture, picture_ stays empty and the control keeps its default size; Paint
        // then draws nothing.
        HBITMAP picture = CreateMessageIconBitmap(kinds[type]);
        if (!picture)
            return;
        BITMAP info{};
        GetObject(picture, sizeof info, &info);
        picture_.SetSize(info.bmWidth, info.bmHeight);
        HDC source = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(source, picture);
        // The icon is copied into the control's own bitmap so that the temporary picture can be
        // deleted straight away.
        BitBlt(picture_.DC(), 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(picture);
        SetBounds(Left(), Top(), info.bmWidth, info.bmHeight);
    }
    void Paint(TCanvas& canvas) override
    {
        if (picture_.Width() > 0)
            canvas.Draw(0, 0, picture_);
    }

private:
    TBitmap picture_;
};

} // namespace

void SetModalAnswerer(TModalAnswerer answerer)
{
    Answerer() = std::move(answerer);
    // A new answerer starts with a clean repeat count, so dialogs shown before it do not push it
    // toward the limit.
    Repeats() = RepeatState{};
}

namespace {
// The run mode answers without a user: when dialogs are logged or answers were given, and always on
// the in-memory screen, where nobody could press a button.
bool RunModeAnswers()
{
    namespace rm = user::runmode;
    return rm::Active() && (rm::AnswersDialogs() || rm::Current().display == rm::Display::Headless);
}

int RunModeAnswer(const TModalDialogInfo& info)
{
    namespace rm = user::runmode;
    int chosen = ChooseAnswer(info, rm::NextAnswer());
    static const rm::DialogKind kinds[] = {
        rm::DialogKind::Message,  rm::DialogKind::Error,     rm::DialogKind::Warning, rm::DialogKind::Information,
        rm::DialogKind::Question, rm::DialogKind::Exception, rm::DialogKind::Dialog};
    std::string answer =
        chosen >= 0 && chosen < int(info.buttons.size()) ? ButtonName(info.buttons[size_t(chosen)]) : "";
    rm::LogDialog(kinds[int(info.kind)], info.caption, info.text, answer);
    return chosen;
}
} // namespace

bool AnswersModalDialogs() { return bool(Answerer()) || RunModeAnswers(); }

int AnswerModalDialog(TModalDialogInfo info)
{
    RepeatState& r = Repeats();
    // Counts the same dialog (same kind, caption and text) shown again and again, and any
    // different dialog starts over at 1. For example, three identical errors in a row reach a
    // repeatCount of 3.
    if (r.count > 0 && r.kind == info.kind && r.caption == info.caption && r.text == info.text) {
        ++r.count;
    } else {
        r = RepeatState{info.kind, info.caption, info.text, 1};
    }
    info.repeatCount = r.count;
    // A copy: the answerer may replace itself.
    TModalAnswerer answerer = Answerer();
    if (answerer)
        return answerer(info);
    // With neither an answerer nor the run mode, the default button index is returned, which may
    // be -1.
    return RunModeAnswers() ? RunModeAnswer(info) : info.defaultButton;
}

std::string ButtonName(const std::string& caption)
{
    std::string name;
    for (size_t i = 0; i < caption.size(); ++i) {
        // A single '&' is an accelerator mark and is dropped, while "&&" keeps one '&'. So "&Yes"
        // gives "Yes" and "R&&D" gives "R&D". Leading and trailing blanks and tabs then go, and an
        // all-blank caption gives "".
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&')
                name += caption[++i];
            continue;
        }
        name += caption[i];
    }
    size_t b = name.find_first_not_of(" \t");
    size_t e = name.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : name.substr(b, e - b + 1);
}

int ChooseAnswer(const TModalDialogInfo& info, const std::optional<std::string>& scripted)
{
    // Past the repeat limit, a dialog that can be cancelled is cancelled ahead of any scripted
    // answer, so a dialog that keeps reopening itself comes to an end.
    if (info.repeatCount >= kRepeatedDialogLimit && info.cancelButton >= 0)
        return info.cancelButton;
    if (scripted) {
        // Matching ignores case and accelerators, so "yes" picks "&Yes". An unmatched script falls
        // through to the default, then the cancel button, then the first button.
        std::string wanted = ansi::ToLower(ButtonName(*scripted));
        for (size_t i = 0; i < info.buttons.size(); ++i)
            if (ansi::ToLower(ButtonName(info.buttons[i])) == wanted)
                return int(i);
    }
    if (info.defaultButton >= 0)
        return info.defaultButton;
    if (info.cancelButton >= 0)
        return info.cancelButton;
    return info.buttons.empty() ? -1 : 0;
}

TForm* CreateMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    auto form = std::make_unique<TForm>(Application);
    form->SetBorderStyle(bsDialog);
    static const char* const captions[] = {"Warning", "Error", "Information", "Confirm"};
    // Titles are indexed by type; mtCustom takes the application title instead.
    form->SetCaption(type == mtCustom ? Application->Title() : captions[type]);
    static const TDialogKind kinds[] = {TDialogKind::Warning, TDialogKind::Error, TDialogKind::Information,
                                        TDialogKind::Question, TDialogKind::Message};
    form->DialogKind = kinds[type];

    // 44 pixels leave room for the icon, placed at x 12, plus a gap before the text.
    const int iconSpace = type == mtCustom ? 0 : 44;
    if (type != mtCustom) {
        auto* icon = new TDialogIcon(form.get(), type);
        icon->SetBounds(12, 16, icon->Width(), icon->Height());
        icon->SetParent(form.get());
    }
    auto* label = new TLabel(form.get());
    label->Caption = text;
    label->SetParent(form.get());
    // The text's own width, wrapped at blanks where it would not fit on the screen.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, form->Font.Handle());
    int longest = 0;
    // Measured before WordWrap is set, so these are the text's own lines, and the longest of them
    // decides the label width.
    for (const std::string& line : label->Lines(dc)) {
        SIZE size{};
        GetTextExtentPoint32A(dc, line.c_str(), int(line.size()), &size);
        longest = std::max(longest, int(size.cx));
    }
    // The text may use the screen width less 48 pixels and the icon space, but never less than
    // 120. For example, a 1024-pixel screen with an icon allows 1024-48-44 = 932.
    const int widest = std::max(120, Screen->Width() - 48 - iconSpace);
    label->WordWrap = longest > widest;
    // The height of 16 is provisional; it is replaced below from the line count taken after this
    // width and WordWrap are set.
    label->SetBounds(12 + iconSpace, 16, std::min(longest, widest) + 8, 16);
    const int lineCount = int(label->Lines(dc).size());
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    label->SetBounds(label->Left(), label->Top(), label->Width(), lineCount * form->Font.LineHeight());

    std::vector<TMsgDlgBtn> present;
    // Each button is the bit at its value, so buttons appear in enumeration order whatever order
    // the caller gave.
    for (int b = mbYes; b <= mbAll; ++b)
        if (buttons & (1u << b))
            present.push_back(TMsgDlgBtn(b));
    // An empty set still gets OK, so every dialog has a button to close it.
    if (present.empty())
        present.push_back(mbOK);
    auto has = [&](TMsgDlgBtn b) { return std::find(present.begin(), present.end(), b) != present.end(); };
    // The default is OK, then Yes, then Retry, else the first button present.
    TMsgDlgBtn def = has(mbOK) ? mbOK : has(mbYes) ? mbYes : has(mbRetry) ? mbRetry : present.front();
    // -1: no button cancels (an int, as -1 is no value of the button type).
    int cancel = has(mbCancel) ? mbCancel : has(mbNo) ? mbNo : has(mbOK) ? mbOK : -1;

    const int bw = 75, bh = 25, gap = 8;
    // For example, three buttons give 3*75 + 2*8 = 241 pixels. The form is at least that wide plus
    // 12 on each side.
    int rowWidth = int(present.size()) * bw + (int(present.size()) - 1) * gap;
    int width = std::max(label->Left() + label->Width() + 12, rowWidth + 24);
    // Buttons start 16 pixels below the text or below the 48-pixel icon area, whichever is lower.
    int top = std::max(label->Top() + label->Height(), 48) + 16;
    form->SetClientSize(width, top + bh + 12);
    // Centres the button row in the client width.
    int x = (width - rowWidth) / 2;
    for (TMsgDlgBtn b : present) {
        auto* button = new TButton(form.get());
        button->SetCaption(kButtonCaptions[b]);
        button->ModalResult = kButtonResults[b];
        button->Default = b == def;
        button->Cancel = int(b) == cancel;
        button->SetBounds(x, top, bw, bh);
        button->SetParent(form.get());
        if (b == def)
            form->ActiveControl = button;
        x += bw + gap;
    }
    form->SetBounds((Screen->Width() - form->Width()) / 2, (Screen->Height() - form->Height()) / 2, form->Width(),
                    form->Height());
    // The caller takes the form and must delete it. Until this point, unique_ptr deletes a
    // half-built form if a step throws.
    return form.release();
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    std::unique_ptr<TForm> form(CreateMessageDialog(text, type, buttons));
    return form->ShowModal();
}

void ShowMessage(const std::string& text)
{
    // mtCustom gives a form without an icon, titled with the application title, with only an OK
    // button.
    std::unique_ptr<TForm> form(CreateMessageDialog(text, mtCustom, MsgDlgButtons({mbOK})));
    form->SetCaption(Application->Title());
    form->DialogKind = TDialogKind::Message;
    form->ShowModal();
}
