/*
 * Tests the form layer on a headless 640 by 480 screen: showing, hiding and closing forms, bounds
 * and stay-on-top style, timers, graphic controls and mouse capture, modal message dialogs and
 * their unattended answers, lookup of forms by window, deferred release, bitmaps, and the run
 * mode's dialog log. The fixture starts the headless user layer for each test. On teardown it
 * clears any modal answerer, resets the application so forms and timers of one test do not carry
 * into the next, and then stops the headless layer. Timer tests move the clock with Advance and
 * expect exact millisecond tick times. Posted messages arrive only when Pump or a modal loop runs.
 * Dialog tests install an answerer that receives a TModalDialogInfo for each dialog and returns
 * the index of the button it chooses.
 */
#include "platform/vcl/forms.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"

#include "platform/clock.h"
#include "platform/run_mode.h"
#include "platform/user_headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

class Forms : public ::testing::Test {
protected:
    // The screen size set here is what the bounds test later reads back from Screen.
    void SetUp() override { user::headless::Start(640, 480); }
    void TearDown() override
    {
        // Without this, an answerer set by one test would go on answering dialogs in the following
        // test.
        SetModalAnswerer(nullptr);
        // Frees the forms the test created through Application; the reset test shows it also stops
        // the ticks of timers from the earlier run.
        ResetApplication();
        user::headless::Stop();
    }
};

// A control that records what reaches it and paints itself in one colour.
class Probe : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // Each mouse event is stored as text such as "down 10,10" or "downR 1,1". The coordinates are
    // relative to the control's top-left, and tests compare the whole list.
    std::vector<std::string> events;
    // Green by default; the painting test switches it to red to show that a repaint reaches the
    // screen.
    TColor colour = RGB(0, 200, 0);
    // Fills the control's whole area, so every screen pixel inside its bounds shows the colour.
    void Paint(TCanvas& canvas) override
    {
        canvas.BrushColor = colour;
        canvas.FillRect(RECT{0, 0, Width(), Height()});
    }
    void MouseDown(TMouseButton b, TShiftState, int x, int y) override { Add("down", b, x, y); }
    // A move carries no button, so it is logged as if it were mbLeft and never gets the "R" mark.
    void MouseMove(TShiftState, int x, int y) override { Add("move", mbLeft, x, y); }
    void MouseUp(TMouseButton b, TShiftState, int x, int y) override { Add("up", b, x, y); }
    // A modal dialog opened between a press and its release triggers this.
    void MouseCaptureLost() override { events.push_back("lost"); }

private:
    void Add(const char* what, TMouseButton b, int x, int y)
    {
        // Only the right button adds "R": a right press at 1,1 gives "downR 1,1", and a left press
        // at 10,10 gives "down 10,10".
        events.push_back(std::string(what) + (b == mbRight ? "R" : "") + " " + std::to_string(x) + "," +
                         std::to_string(y));
    }
};

// Builds a borderless form owned by Application at the given screen bounds. The form starts
// hidden. With no border, the client width equals the width given.
TForm* PlainForm(int left, int top, int width, int height)
{
    auto* form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(left, top, width, height);
    return form;
}

} // namespace

// Each close, whether by Close or by WM_CLOSE, asks OnCloseQuery first. The refused close leaves
// the form visible and the allowed one hides it. OnShow runs while the window is still hidden, and
// OnHide runs while it is still visible. Only closing the form made through CreateForm ends the
// application and posts a quit message.
TEST_F(Forms, ShowHideAndCloseRunTheirEventsInOrder)
{
    TForm* main = Application->CreateForm<TForm>();
    TForm* other = PlainForm(10, 10, 100, 80);
    std::vector<std::string> log;
    EXPECT_FALSE(IsWindowVisible(other->Handle())); // created hidden
    other->OnShow = [&](TForm& f) { log.push_back(IsWindowVisible(f.Handle()) ? "show:visible" : "show:hidden"); };
    other->OnHide = [&](TForm& f) { log.push_back(IsWindowVisible(f.Handle()) ? "hide:visible" : "hide:hidden"); };
    bool allow = false;
    other->OnCloseQuery = [&](TForm&, bool& can) {
        log.push_back("query");
        can = allow;
    };
    other->Show();
    other->Close(); // refused
    EXPECT_TRUE(other->Visible());
    allow = true;
    SendMessage(other->Handle(), WM_CLOSE, 0, 0); // the window manager's close takes the same road
    EXPECT_FALSE(other->Visible());
    // The first query belongs to the refused Close and the second to WM_CLOSE. Only the allowed
    // close reaches OnHide.
    EXPECT_EQ(log, (std::vector<std::string>{"show:hidden", "query", "query", "hide:visible"}));
    // Hiding a form that is not the main one leaves the application running.
    EXPECT_FALSE(Application->Terminated());

    main->Close();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(user::headless::QuitPosted());
}

// A negative width or height is stored as zero. Setting FormStyle adds or removes WS_EX_TOPMOST on
// the existing window, in both directions. Screen reports the fixture's headless display at 32
// bits per pixel.
TEST_F(Forms, BoundsSizesBelowZeroCountAsZeroAndStayOnTop)
{
    TForm* form = PlainForm(100, 50, 300, 200);
    EXPECT_EQ(form->Left(), 100);
    EXPECT_EQ(form->ClientWidth(), 300);
    form->SetBounds(5, 6, -20, -1);
    EXPECT_EQ(form->Width(), 0);
    EXPECT_EQ(form->Height(), 0);
    form->SetFormStyle(fsStayOnTop);
    EXPECT_TRUE(GetWindowLong(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    form->SetFormStyle(fsNormal);
    EXPECT_FALSE(GetWindowLong(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(Screen->Width(), 640);
    EXPECT_EQ(Screen->Height(), 480);
    EXPECT_EQ(Screen->BitsPerPixel(), 32);
}

TEST_F(Forms, TimerRestartsItsPeriodAndSurvivesBeingSwitchedOrFreedInItsHandler)
{
    TForm* form = PlainForm(0, 0, 10, 10);
    auto* timer = new TTimer(form);
    timer->SetInterval(100);
    std::vector<uint64_t> ticks;
    timer->SetOnTimer([&] { ticks.push_back(platform_clock::NowMs()); });
    uint64_t t0 = platform_clock::NowMs();
    // The clock reaches t0+150 after the first tick at t0+100.
    user::headless::Advance(150);
    timer->SetInterval(100); // restarts: the next tick comes 100 ms from now, not at 200
    user::headless::Advance(90);
    // The clock is now at t0+240. Because the period restarted at t0+150, the second tick has not
    // come yet.
    EXPECT_EQ(ticks, (std::vector<uint64_t>{t0 + 100}));
    user::headless::Advance(20);
    ASSERT_EQ(ticks.size(), 2u);
    // The tick at t0+250 is 150 plus 100, which proves the restart.
    EXPECT_EQ(ticks[1], t0 + 250);

    int count = 0;
    // Disabling the timer from inside its own handler holds: 1000 ms at a 100 ms period would give
    // about ten ticks, but the count stops at 2.
    timer->SetOnTimer([&] {
        if (++count == 2)
            timer->SetEnabled(false);
    });
    user::headless::Advance(1000);
    EXPECT_EQ(count, 2);

    // Re-enabling makes the timer tick again, so the handler below runs once more.
    timer->SetEnabled(true);
    // The count goes from 2 to exactly 3, which shows that a deleted timer never ticks again.
    // ComponentCount dropping to 0 shows that the deletion also removes the timer from its owner
    // form.
    timer->SetOnTimer([&] {
        ++count;
        delete timer; // freeing itself from its own tick is allowed
    });
    user::headless::Advance(1000);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(form->ComponentCount(), 0);
}

// After ResetApplication no answerer is left, and an unowned timer of the earlier run survives as
// an object but no longer ticks. A timer created after the reset ticks normally.
TEST_F(Forms, ResetApplicationStartsTheLayerAfresh)
{
    SetModalAnswerer([](const TModalDialogInfo& info) { return info.defaultButton; });
    ASSERT_TRUE(AnswersModalDialogs());
    int oldTicks = 0;
    TTimer old(nullptr); // belongs to no form, so the reset does not free it
    old.SetInterval(10);
    old.SetOnTimer([&] { ++oldTicks; });
    user::headless::Advance(15);
    // 15 ms at a 10 ms period gives one tick, at 10 ms.
    ASSERT_EQ(oldTicks, 1);

    ResetApplication();
    EXPECT_FALSE(AnswersModalDialogs()) << "the last run's answerer is gone";
    int newTicks = 0;
    TTimer fresh(nullptr);
    fresh.SetInterval(10);
    fresh.SetOnTimer([&] { ++newTicks; });
    user::headless::Advance(35);
    EXPECT_EQ(oldTicks, 1) << "a timer of the last run no longer ticks";
    // 35 ms at a 10 ms period gives ticks at 10, 20 and 30, so three.
    EXPECT_EQ(newTicks, 3);
}

TEST_F(Forms, GraphicControlPaintsOnItsFormAndKeepsTheMouseFromPressToRelease)
{
    // The form starts at screen 100,100, and the probe set to 20,30 by 50x40 covers screen x
    // 120..169 and y 130..169.
    TForm* form = PlainForm(100, 100, 200, 150);
    form->SetColor(RGB(0, 0, 255));
    auto* probe = new Probe(form);
    probe->SetBounds(20, 30, 50, 40);
    probe->SetParent(form);
    form->Show();
    EXPECT_EQ(user::headless::ScreenPixel(120, 130), RGB(0, 200, 0));
    // 169,169 is the probe's last pixel, and 170,130 is one pixel past its right edge, where the
    // form's blue shows.
    EXPECT_EQ(user::headless::ScreenPixel(169, 169), RGB(0, 200, 0));
    EXPECT_EQ(user::headless::ScreenPixel(170, 130), RGB(0, 0, 255));
    probe->colour = RGB(255, 0, 0);
    probe->Repaint(); // at once, without a paint message
    // ComposeScreen hands back a bitmap, which is deleted right away.
    HBITMAP screen = user::headless::ComposeScreen();
    DeleteObject(screen);
    EXPECT_EQ(user::headless::ScreenPixel(125, 135), RGB(255, 0, 0));

    // Screen 130,140 minus the probe's origin 120,130 gives probe coordinates 10,10. Once pressed,
    // the probe holds the mouse: the move to 250,90 arrives as 130,-40 even though it lies outside
    // both the probe and the form. After the release the probe no longer holds the mouse, so the
    // later move is not logged. The right click at 121,131 arrives as 1,1.
    user::headless::MouseMove(130, 140);
    user::headless::MouseDown(user::MouseButton::Left, 130, 140);
    user::headless::MouseMove(250, 90); // outside the control, outside the form
    user::headless::MouseUp(user::MouseButton::Left, 250, 90);
    user::headless::MouseMove(260, 95); // no longer captured: goes nowhere
    user::headless::Click(user::MouseButton::Right, 121, 131);
    user::headless::Pump();
    EXPECT_EQ(probe->events, (std::vector<std::string>{"move 10,10", "down 10,10", "move 130,-40", "up 130,-40",
                                                       "downR 1,1", "upR 1,1"}));
}

// A modal dialog opened during a press ends the press with MouseCaptureLost instead of a release.
// The form is disabled while the answerer runs and enabled again after it. The confirmation dialog
// is reported as a Question captioned "Confirm", and answering with its default button 0 makes
// MessageDlg return mrYes.
TEST_F(Forms, AModalDialogTakesAPressAwayWithoutARelease)
{
    TForm* form = PlainForm(0, 0, 200, 200);
    auto* probe = new Probe(form);
    probe->SetBounds(0, 0, 100, 100);
    probe->SetParent(form);
    form->Show();
    std::vector<TModalDialogInfo> seen;
    SetModalAnswerer([&](const TModalDialogInfo& info) {
        seen.push_back(info);
        EXPECT_FALSE(IsWindowEnabled(form->Handle())); // the other forms are disabled meanwhile
        return info.defaultButton;
    });
    user::headless::MouseDown(user::MouseButton::Left, 10, 10);
    // Pumping delivers the press before the dialog opens, so the probe holds the mouse when the
    // dialog takes it away.
    user::headless::Pump();
    EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, MsgDlgButtons({mbYes, mbNo})), mrYes);
    user::headless::MouseUp(user::MouseButton::Left, 10, 10);
    user::headless::Pump();
    // The release comes after the probe lost the mouse, so no "up" is logged.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"down 10,10", "lost"}));
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, TDialogKind::Question);
    EXPECT_EQ(seen[0].caption, "Confirm");
}

// The answerer uses ChooseAnswer with no script, so each dialog returns the result of its default
// button. The button order in the dialog need not follow the order of the set: Retry with Cancel
// comes out as Cancel then Retry, and Retry is the default at index 1. An mtCustom dialog uses the
// application title as its caption and has no cancel button, shown as -1. A dialog whose only
// button is OK reports OK as both its default and its cancel button.
TEST_F(Forms, MessageDialogsNameTheirKindCaptionAndButtons)
{
    Application->SetTitle("Atlas CD");
    std::vector<TModalDialogInfo> seen;
    SetModalAnswerer([&](const TModalDialogInfo& info) {
        seen.push_back(info);
        return ChooseAnswer(info, std::nullopt);
    });
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        TDialogKind kind;
        const char* caption;
        std::vector<std::string> names;
        int defaultButton, cancelButton;
        // This is the modal result of defaultButton, because an unscripted ChooseAnswer picks the
        // default here.
        TModalResult result;
    } cases[] = {
        {mtWarning, MsgDlgButtons({mbOK}), TDialogKind::Warning, "Warning", {"OK"}, 0, 0, mrOk},
        {mtError, MsgDlgButtons({mbRetry, mbCancel}), TDialogKind::Error, "Error", {"Cancel", "Retry"}, 1, 0, mrRetry},
        {mtInformation,
         MsgDlgButtons({mbOK, mbCancel, mbIgnore}),
         TDialogKind::Information,
         "Information",
         {"OK", "Cancel", "Ignore"},
         0,
         1,
         mrOk},
        {mtConfirmation,
         MsgDlgButtons({mbYes, mbNo, mbCancel}),
         TDialogKind::Question,
         "Confirm",
         {"Yes", "No", "Cancel"},
         0,
         2,
         mrYes},
        {mtCustom,
         MsgDlgButtons({mbAbort, mbIgnore}),
         TDialogKind::Message,
         "Atlas CD",
         {"Abort", "Ignore"},
         0,
         -1,
         mrAbort},
    };
    for (const Case& c : cases) {
        seen.clear();
        EXPECT_EQ(MessageDlg("Line one\nline two", c.type, c.buttons), c.result) << c.caption;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, c.kind);
        EXPECT_EQ(seen[0].caption, c.caption);
        EXPECT_EQ(seen[0].text, "Line one\nline two");
        std::vector<std::string> names;
        // ButtonName turns each stored button into its caption text for comparison with the table.
        for (const auto& b : seen[0].buttons)
            names.push_back(ButtonName(b));
        EXPECT_EQ(names, c.names) << c.caption;
        EXPECT_EQ(seen[0].defaultButton, c.defaultButton) << c.caption;
        EXPECT_EQ(seen[0].cancelButton, c.cancelButton) << c.caption;
    }
    seen.clear();
    // ShowMessage is a Message-kind dialog and is captioned with the application title, like
    // mtCustom.
    ShowMessage("Hello");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, TDialogKind::Message);
    EXPECT_EQ(seen[0].caption, "Atlas CD");

    // An exception leaving a handler reaches the default exception box.
    seen.clear();
    TForm* form = PlainForm(0, 0, 10, 10);
    form->OnResize = [](TForm&) { throw EConvertError("'x' is not a valid integer value"); };
    // SetWidth fires OnResize. The exception thrown there does not escape SetWidth: it becomes
    // exactly one Exception-kind dialog whose text is the exception's message.
    form->SetWidth(20);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, TDialogKind::Exception);
    EXPECT_EQ(seen[0].caption, "Atlas CD");
    EXPECT_EQ(seen[0].text, "'x' is not a valid integer value");
}

// For each type of dialog, checks the colour of a point on the icon's face. For warning and
// information dialogs, it also checks one point on the icon's mark.
TEST_F(Forms, MessageDialogsShowTheIconOfTheirType)
{
    // A point of each icon's face (16, 4 in the icon), clear of its mark; plain messages have none.
    struct Case {
        TMsgDlgType type;
        COLORREF face;
    } cases[] = {
        {mtError, RGB(200, 0, 0)},        {mtWarning, RGB(240, 200, 0)},          {mtInformation, RGB(0, 0, 200)},
        {mtConfirmation, RGB(0, 128, 0)}, {mtCustom, GetSysColor(COLOR_BTNFACE)},
    };
    for (const Case& c : cases) {
        // Each dialog is freed at the end of its loop pass.
        std::unique_ptr<TForm> dialog(CreateMessageDialog("Text", c.type, MsgDlgButtons({mbOK})));
        dialog->Show();
        // The icon's top-left sits at client 12,16, so icon point 16,4 is client 28,20.
        // ClientToScreen then turns it into a screen pixel.
        POINT face{12 + 16, 16 + 4};
        ClientToScreen(dialog->Handle(), &face);
        EXPECT_EQ(user::headless::ScreenPixel(face.x, face.y), c.face) << int(c.type);
        // The warning's mark is black on its face; the others' marks are white.
        POINT mark{12 + 16, 16 + 14};
        ClientToScreen(dialog->Handle(), &mark);
        if (c.type == mtWarning) {
            EXPECT_EQ(user::headless::ScreenPixel(mark.x, mark.y), RGB(0, 0, 0));
        }
        if (c.type == mtInformation) {
            EXPECT_EQ(user::headless::ScreenPixel(mark.x, mark.y), RGB(255, 255, 255));
        }
    }
}

// The loop adds the 36-character phrase until the text reaches 200 characters, so the text ends at
// 216 characters. Only the long text must wrap to more than one line. Both dialogs must fit across
// the screen, and the label must be at least 16 pixels tall per line.
TEST_F(Forms, LongMessagesWrapToFitTheScreenAndShortOnesDoNot)
{
    std::string text;
    while (text.size() < 200)
        text += "Please ensure the display is set up ";
    for (const std::string& t : {text, std::string("Short")}) {
        std::unique_ptr<TForm> dialog(CreateMessageDialog(t, mtWarning, MsgDlgButtons({mbOK})));
        EXPECT_GE(dialog->Left(), 0) << t.size();
        EXPECT_LE(dialog->Left() + dialog->Width(), Screen->Width()) << t.size();
        TLabel* label = nullptr;
        for (TComponent* c : dialog->Components())
            if (auto* l = dynamic_cast<TLabel*>(c))
                label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption, t); // the dialog log keeps the text as given
        HDC dc = CreateCompatibleDC(nullptr);
        // Lines measures wrapping with a memory DC that is tied to no window, and the DC is freed
        // right after.
        const size_t lines = label->Lines(dc).size();
        DeleteDC(dc);
        EXPECT_EQ(lines > 1, t.size() > 100) << t.size();
        EXPECT_GE(label->Height(), int(lines) * 16) << t.size();
    }
}

TEST_F(Forms, LabelsAndButtonsTakeTheirFormsFont)
{
    // Builds a form with the given font, a word-wrapped label 120 pixels wide, and a button. It
    // reports the button's font through WM_GETFONT and returns how many lines the label's caption
    // takes. Each call makes and frees its own form.
    auto measure = [](const std::string& fontName, int height, HFONT* buttonFont) {
        auto form = std::make_unique<TForm>(Application);
        form->Font.SetName(fontName);
        form->Font.SetHeight(height);
        auto* label = new TLabel(form.get());
        label->SetParent(form.get());
        label->SetBounds(0, 0, 120, 200);
        label->WordWrap = true;
        label->Caption = "one two three four five six seven eight";
        auto* button = new TButton(form.get());
        button->SetParent(form.get());
        *buttonFont = reinterpret_cast<HFONT>(SendMessage(button->Handle(), WM_GETFONT, 0, 0));
        HDC dc = CreateCompatibleDC(nullptr);
        size_t lines = label->Lines(dc).size();
        DeleteDC(dc);
        // The button carries no font exactly when the form's font name is empty. Otherwise it
        // carries the form's own font handle.
        EXPECT_EQ(*buttonFont == nullptr, fontName.empty()) << fontName; // the dialog font is the button's own
        if (!fontName.empty()) {
            EXPECT_EQ(*buttonFont, form->Font.Handle());
        }
        return lines;
    };
    HFONT font = nullptr;
    const size_t small = measure("Arial", 13, &font);
    const size_t large = measure("Arial", 40, &font);
    EXPECT_GE(small, 2u);
    EXPECT_GT(large, small); // the same width holds fewer words of the larger font
    // Called only to check the empty-name case; its line count is not used.
    measure("", 13, &font);
}

// ChooseAnswer matches a scripted answer against the button captions ignoring case and "&". A
// trailing blank does not stop a match, as "&Cancel " finds Cancel. A script that matches no
// button, such as "Ignore", falls back to the default button. Once repeatCount reaches 20 the
// cancel button wins, even over a matching script ("Retry" at 25 gives 1), while 19 still gives
// the default.
TEST_F(Forms, UnattendedAnswersAndTheRepeatLimit)
{
    TModalDialogInfo info;
    info.buttons = {"&Retry", "Cancel"};
    info.defaultButton = 0;
    info.cancelButton = 1;
    struct Case {
        std::optional<std::string> scripted;
        int repeat;
        int expected;
    } cases[] = {
        {std::nullopt, 1, 0}, {"cancel", 1, 1},      {"RETRY", 1, 0},       {"&Cancel ", 1, 1},
        {"Ignore", 1, 0},     {std::nullopt, 19, 0}, {std::nullopt, 20, 1}, {"Retry", 25, 1},
    };
    for (const Case& c : cases) {
        info.repeatCount = c.repeat;
        EXPECT_EQ(ChooseAnswer(info, c.scripted), c.expected) << c.scripted.value_or("-") << " " << c.repeat;
    }
    // With defaultButton at -1 there is no default left to fall back on.
    info.defaultButton = -1;
    info.repeatCount = 1;
    EXPECT_EQ(ChooseAnswer(info, std::nullopt), 1); // no default: the cancel button

    // Captions are Windows-1252: an accented capital matches its small letter.
    TModalDialogInfo accented = info;
    accented.buttons = {"&Retry", "\xC9tat"};
    EXPECT_EQ(ChooseAnswer(accented, "\xE9TAT"), 1);

    // The 20th identical dialog in a row is answered with its cancel button.
    SetModalAnswerer([](const TModalDialogInfo& i) { return ChooseAnswer(i, std::nullopt); });
    int retries = 0;
    // Each identical MessageDlg raises the repeat count, so Retry is chosen until the limit makes
    // the answer Cancel. The limit gives limit minus one retries, which is 19 if the limit is 20
    // as the table's rows imply. The "retries < 100" test only ends the loop if Retry never stops.
    while (MessageDlg("Insert the CD", mtError, MsgDlgButtons({mbRetry, mbCancel})) == mrRetry && retries < 100)
        ++retries;
    EXPECT_EQ(retries, kRepeatedDialogLimit - 1);
}

// ShowModal keeps the form's 50 ms timer running while it waits. A left press and release queued
// 300 and 320 ms ahead on the No button end the loop with mrNo. At least five ticks fit before the
// click, and the dialog is hidden when ShowModal returns.
TEST_F(Forms, ModalLoopRunsTimersAndEndsOnAButtonClick)
{
    TForm* form = PlainForm(0, 0, 100, 100);
    auto* timer = new TTimer(form);
    timer->SetInterval(50);
    int ticks = 0;
    timer->SetOnTimer([&] { ++ticks; });
    std::unique_ptr<TForm> dialog(CreateMessageDialog("Question", mtConfirmation, MsgDlgButtons({mbYes, mbNo})));
    TButton* no = nullptr;
    // The button whose ModalResult is mrNo is the No button.
    for (TControl* c : dialog->Controls())
        if (auto* b = dynamic_cast<TButton*>(c); b && b->ModalResult == mrNo)
            no = b;
    ASSERT_NE(no, nullptr);
    RECT r{};
    GetWindowRect(no->Handle(), &r);
    uint64_t now = platform_clock::NowMs();
    // GetWindowRect gives screen coordinates, so 5 pixels in from the button's top-left corner
    // lands on the button.
    user::QueueMouseButtonAt(now + 300, user::MouseButton::Left, true, POINT{r.left + 5, r.top + 5});
    user::QueueMouseButtonAt(now + 320, user::MouseButton::Left, false, POINT{r.left + 5, r.top + 5});
    EXPECT_EQ(dialog->ShowModal(), mrNo);
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(dialog->Visible());
}

// FromHandle finds a form only while it is alive. After the form is deleted, its old window maps
// to nothing. The release message posted before the delete is delivered by Pump and must leave the
// second form alone. Child windows that are not forms, null, and a value that was never a window
// all give null.
TEST_F(Forms, AFormIsFoundByItsWindowOnlyWhileItLives)
{
    TForm* first = PlainForm(0, 0, 100, 100);
    HWND firstWindow = first->Handle();
    EXPECT_EQ(TForm::FromHandle(firstWindow), first);
    first->Release();
    delete first; // gone before the posted release arrives
    TForm* second = PlainForm(0, 0, 100, 100);
    EXPECT_EQ(TForm::FromHandle(firstWindow), nullptr);
    user::headless::Pump(); // the stale release must not reach the new form
    EXPECT_EQ(TForm::FromHandle(second->Handle()), second);
    // Windows that are not forms, and handles that never were, name no form.
    HWND button = CreateWindowEx(0, "BUTTON", "b", WS_CHILD, 0, 0, 10, 10, second->Handle(), nullptr, nullptr, nullptr);
    EXPECT_EQ(TForm::FromHandle(button), nullptr);
    EXPECT_EQ(TForm::FromHandle(nullptr), nullptr);
    EXPECT_EQ(TForm::FromHandle(reinterpret_cast<HWND>(second)), nullptr);
}

// Release called from a timer handler defers the freeing until the handler returns: even after a
// Pump inside the handler, the form can still be found by its window. The next Pump outside the
// handler frees it without calling OnHide. With the form gone, its timer gives no more ticks over
// a further 100 ms.
TEST_F(Forms, ReleasedFormHidesWithoutOnHideStopsTimersAndGoesAfterItsHandlers)
{
    TForm* form = PlainForm(0, 0, 100, 100);
    HWND window = form->Handle();
    bool hidden = false;
    form->OnHide = [&](TForm&) { hidden = true; };
    auto* timer = new TTimer(form);
    timer->SetInterval(10);
    int ticks = 0;
    bool aliveAfterRelease = false;
    timer->SetOnTimer([&] {
        ++ticks;
        form->Release();
        user::headless::Pump(); // the release must wait for this handler to return
        aliveAfterRelease = TForm::FromHandle(window) == form;
    });
    form->Show();
    user::headless::Advance(10);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(aliveAfterRelease);
    EXPECT_FALSE(hidden);
    user::headless::Pump();
    EXPECT_EQ(TForm::FromHandle(window), nullptr);
    user::headless::Advance(100);
    EXPECT_EQ(ticks, 1);
}

// ScanLine returns row pointers of 32-bit pixels. For a 4x3 bitmap, rows 0..2 are valid and rows 3
// and -1 give null. Drawing at 5,5 moves source pixel 2,1 to target 7,6. Target 6,6 receives
// source 1,1, which was never set and reads 0. An oversized SetSize throws EOutOfResources and
// leaves the old size in place.
TEST_F(Forms, BitmapRowsAndDrawing)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    ASSERT_NE(bitmap.ScanLine(2), nullptr);
    EXPECT_EQ(bitmap.ScanLine(3), nullptr);
    EXPECT_EQ(bitmap.ScanLine(-1), nullptr);
    bitmap.ScanLine(1)[2] = 0x00FF8000; // 0x00RRGGBB
    TBitmap target;
    target.SetSize(10, 10);
    TCanvas canvas = target.Canvas();
    canvas.Draw(5, 5, bitmap);
    EXPECT_EQ(target.ScanLine(6)[7], 0x00FF8000u);
    EXPECT_EQ(target.ScanLine(6)[6], 0u);
    EXPECT_THROW(bitmap.SetSize(1 << 15, 1 << 15), EOutOfResources);
    EXPECT_EQ(bitmap.Width(), 4); // kept
}

TEST_F(Forms, RunModeLogsEachModalDialogWithItsKindAndAnswersFromTheList)
{
    // The log goes under TMPDIR when it is set, else /tmp, with the process id in the name so that
    // concurrent runs use different files. Any leftover file is removed first.
    std::string log = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vcl-dialogs-" +
                      std::to_string(getpid()) + ".jsonl";
    std::remove(log.c_str());
    user::runmode::Settings settings;
    settings.program = "launcher";
    settings.display = user::runmode::Display::Headless;
    settings.dialogLog = log;
    // The answers are used in order. "No" answers the first dialog. "bogus" matches no button on
    // the second, so its default OK is chosen. Later dialogs get their default.
    settings.answers = {"No", "bogus"};
    settings.answersGiven = true;
    std::string error;
    ASSERT_EQ(user::runmode::Begin(settings, &error), 0) << error;
    // A single blank title, so the message and exception entries log " " as their caption.
    Application->SetTitle(" ");

    EXPECT_EQ(MessageDlg("Install it?", mtConfirmation, MsgDlgButtons({mbYes, mbNo})), mrNo);
    EXPECT_EQ(MessageDlg("Disk \"D:\" is full", mtWarning, MsgDlgButtons({mbOK, mbCancel})), mrOk); // no such button
    ShowMessage("Welcome");
    Application->ShowException(Exception("Stream read error"));
    TForm form(Application);
    form.SetCaption("Setup");
    auto* a = new TLabel(&form);
    a->Caption = "First";
    a->SetParent(&form);
    auto* b = new TLabel(&form);
    b->Caption = "Second";
    b->SetParent(&form);
    auto* go = new TButton(&form);
    go->SetCaption("&Continue");
    go->ModalResult = mrIgnore;
    go->SetParent(&form);
    form.ActiveControl = go; // no default button: the focused one
    // A plain form shown modally is logged as kind "dialog". Its text joins the labels' captions
    // with newlines in the order they were added. Its answer is the focused button's caption
    // without "&".
    EXPECT_EQ(form.ShowModal(), mrIgnore);
    user::runmode::End();

    std::FILE* f = std::fopen(log.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    std::fclose(f);
    std::remove(log.c_str());
    // One JSON line per dialog, in the order shown, with quotes in the text escaped.
    EXPECT_EQ(
        text,
        "{\"program\":\"launcher\",\"kind\":\"question\",\"caption\":\"Confirm\",\"text\":\"Install "
        "it?\",\"answer\":\"No\"}\n"
        "{\"program\":\"launcher\",\"kind\":\"warning\",\"caption\":\"Warning\",\"text\":\"Disk \\\"D:\\\" is "
        "full\",\"answer\":\"OK\"}\n"
        "{\"program\":\"launcher\",\"kind\":\"message\",\"caption\":\" \",\"text\":\"Welcome\",\"answer\":\"OK\"}\n"
        "{\"program\":\"launcher\",\"kind\":\"exception\",\"caption\":\" \",\"text\":\"Stream read "
        "error\",\"answer\":\"OK\"}\n"
        "{\"program\":\"launcher\",\"kind\":\"dialog\",\"caption\":\"Setup\",\"text\":\"First\\nSecond\",\"answer\":"
        "\"Continue\"}\n");
}
