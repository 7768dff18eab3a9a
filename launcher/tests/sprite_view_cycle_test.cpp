/*
 * Drives a sprite view on a headless form through its frame timer, checking when frames are
 * painted, how a frame rate becomes a timer interval, and what a failing frame does. The fixture
 * starts the headless user layer at 320 x 240 and installs the form timer factory. It answers
 * every modal box with its default button while recording the box's text, and shows a 100 x 100
 * view on a borderless form. It then pumps once and zeroes the paint count, so each test counts
 * only its own paints after user::headless::Advance moves time. TearDown removes the answerer,
 * resets the application, clears the timer factory and stops the headless layer.
 */
#include "launcher/interval_timer.h"
#include "launcher/main_form.h"
#include "launcher/sprite_view.h"

#include "platform/clock.h"
#include "platform/user_headless.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"

#include <gtest/gtest.h>

using namespace launcher;

namespace {

// A view that counts its paints.
class CountingView : public TSpriteView {
public:
    using TSpriteView::TSpriteView;
    int paints = 0;
    // Counts the paint and then draws as the base view does, so the screen pixels stay checkable.
    void Paint(TCanvas& canvas) override
    {
        ++paints;
        TSpriteView::Paint(canvas);
    }
};

class FrameCycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        user::headless::Start(320, 240);
        InstallFormTimerFactory();
        // Returning the default button lets a box close without input, and the recorded text lets
        // a test check that exactly one box was shown.
        SetModalAnswerer([this](const TModalDialogInfo& info) {
            boxes.push_back(info.text);
            return info.defaultButton;
        });
        form = new TForm(Application);
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 100, 100);
        view = new CountingView(form);
        view->SetParent(form);
        view->SetBounds(0, 0, 100, 100);
        form->Show();
        // Activating the view starts its frame timer; deactivating it stops the timer again.
        view->SetActive(true);
        user::headless::Pump();
        view->paints = 0;
    }
    void TearDown() override
    {
        SetModalAnswerer(nullptr);
        ResetApplication();
        SetIntervalTimerFactory(nullptr);
        user::headless::Stop();
    }

    TForm* form = nullptr;
    CountingView* view = nullptr;
    std::vector<std::string> boxes;
};

} // namespace

TEST_F(FrameCycle, RendersOnlyForChangesMotionsAndAnimations)
{
    user::headless::Advance(1000);
    // With nothing changed and nothing moving, 1000 ms of ticks produce no paint.
    EXPECT_EQ(view->paints, 0); // idle: nothing to draw

    view->SetColor(RGB(200, 0, 0));
    // 40 ms is one tick at the default interval, so a single change gives exactly one paint.
    user::headless::Advance(40);
    EXPECT_EQ(view->paints, 1); // a change: the next tick renders and paints at once
    EXPECT_EQ(user::headless::ScreenPixel(50, 50), RGB(200, 0, 0));
    user::headless::Advance(400);
    EXPECT_EQ(view->paints, 1);

    TSprite* s = view->NewSprite();
    s->SetWidth(10);
    s->SetHeight(10);
    // The sprite's creation and size changes are rendered by this tick before the count is zeroed.
    user::headless::Advance(40);
    view->paints = 0;
    s->StartMotion(80, 0, 10, 10, view->MasterTime() + 200, true, false);
    user::headless::Advance(600);
    // 200 ms of motion at 40 ms a tick is 5 ticks. The range of 5 to 7 allows for where the motion
    // starts and ends relative to the ticks.
    EXPECT_GE(view->paints, 5); // every tick while it moves (200 ms at 40 ms)
    EXPECT_LE(view->paints, 7);
    EXPECT_EQ(s->Left(), 80);
    const int afterMove = view->paints;
    user::headless::Advance(400);
    EXPECT_EQ(view->paints, afterMove);

    TAnimation animation;
    animation.SetStepCount(2);
    animation.SetDuration(0, 100);
    animation.SetDuration(1, 100);
    animation.Mode = amForward;
    s->Playback().Animation = &animation;
    s->PlayAnimation();
    view->paints = 0;
    user::headless::Advance(400);
    // 400 ms at 40 ms a tick is 10 ticks. At least 9 must paint, allowing for the tick alignment.
    EXPECT_GE(view->paints, 9); // an animation redraws on every tick
    s->StopAnimation();
}

TEST_F(FrameCycle, FrameRateRules)
{
    TTimer& timer = view->FrameTimer();
    // The default interval of 40 ms is 1000 / 25, 25 frames per second.
    EXPECT_EQ(timer.Interval(), 40u);
    view->SetFramesPerSecond(10); // longer: at the next cycle
    EXPECT_EQ(timer.Interval(), 40u);
    user::headless::Advance(40);
    // 10 frames per second is 1000 / 10 = 100 ms. A longer interval is applied at the next tick,
    // not at the call.
    EXPECT_EQ(timer.Interval(), 100u);
    view->SetFramesPerSecond(50); // shorter: at once
    // 50 frames per second is 20 ms. A shorter interval is applied at once.
    EXPECT_EQ(timer.Interval(), 20u);
    view->SetFramesPerSecond(2000);
    // 1000 / 2000 would round to 0 ms, so the interval is held at 1 ms.
    EXPECT_EQ(timer.Interval(), 1u);
    view->SetFramesPerSecond(0);
    // Zero frames per second stops the timer, and a positive rate starts it again.
    EXPECT_FALSE(timer.Running());
    view->SetFramesPerSecond(25);
    EXPECT_TRUE(timer.Running());
    view->SetActive(false);
    EXPECT_FALSE(timer.Running());
}

TEST_F(FrameCycle, AFailingFrameShowsOneBoxAndStopsUntilShownAgain)
{
    TSprite* s = view->NewSprite();
    TAnimation animation;
    animation.SetStepCount(2);
    animation.SetDuration(0, 50);
    animation.SetDuration(1, 50);
    animation.Mode = amForward;
    s->Playback().Animation = &animation;
    s->PlayAnimation();
    user::headless::Advance(80); // on step 1 now
    // The animation is on step 1, and with only one step left that step no longer exists. The next
    // frame fails with an out-of-bounds error.
    animation.SetStepCount(1);   // the step it is on is gone
    user::headless::Advance(1000);
    EXPECT_EQ(boxes, std::vector<std::string>{"Animation frame index out of bounds"});
    // The failure shows one box and stops the frame timer. The later ticks produce no second box
    // and no paint.
    EXPECT_FALSE(view->FrameTimer().Running());
    const int paints = view->paints;
    view->SetColor(RGB(0, 0, 200));
    user::headless::Advance(400);
    EXPECT_EQ(view->paints, paints); // stopped

    s->StopAnimation();
    // Deactivating and reactivating restarts the frame timer. The animation is stopped first, so
    // the next frame succeeds and paints once without a new box.
    view->SetActive(false); // hiding and showing the window does this
    view->SetActive(true);
    user::headless::Advance(40);
    EXPECT_EQ(view->paints, paints + 1);
    EXPECT_EQ(boxes.size(), 1u);
}
