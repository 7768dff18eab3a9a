/*
 * Tests TStopwatch on the fake platform clock: time adds up across starts and stops, resets clear
 * it, and 32-bit tick count wraps are handled. FakeTimer stands in for the stopwatch's interval
 * timer. It writes its interval, enabled flag and handler into a State the test owns, so the test
 * can read them and fire the handler by hand. The fixture starts the fake clock at 1000 ms and
 * returns to the real clock after each test.
 */
#include "launcher/stopwatch.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

using namespace launcher;

namespace {

class FakeTimer : public IIntervalTimer {
public:
    struct State {
        uint32_t interval = 0;
        bool enabled = false;
        std::function<void()> handler;
    };
    explicit FakeTimer(State& state) : state_(state) {}
    void SetInterval(uint32_t ms) override { state_.interval = ms; }
    void SetEnabled(bool on) override { state_.enabled = on; }
    void SetOnTimer(std::function<void()> h) override { state_.handler = std::move(h); }

private:
    // A reference to the test's State, which must outlive the timer.
    State& state_;
};

class Stopwatch : public ::testing::Test {
protected:
    void SetUp() override { platform_clock::UseFake(1000); }
    void TearDown() override { platform_clock::UseReal(); }
};

} // namespace

TEST_F(Stopwatch, NeverStartedReportsZero)
{
    // A null timer gives a stopwatch without a sampler.
    TStopwatch w(nullptr);
    platform_clock::Advance(500);
    EXPECT_EQ(w.Elapsed(), 0);
    EXPECT_FALSE(w.Running());
}

TEST_F(Stopwatch, StartStopResumeAndReset)
{
    TStopwatch w(nullptr);
    w.Start();
    platform_clock::Advance(40);
    w.Start(); // no effect while running
    platform_clock::Advance(60);
    EXPECT_EQ(w.Elapsed(), 100);
    w.Stop();
    platform_clock::Advance(1000);
    // While stopped, the 1000 ms that pass add nothing.
    EXPECT_EQ(w.Elapsed(), 100);
    w.Start();
    platform_clock::Advance(50);
    // A restart adds to the 100 ms already counted instead of starting over.
    EXPECT_EQ(w.Elapsed(), 150);
    w.Reset();
    EXPECT_FALSE(w.Running());
    platform_clock::Advance(10);
    EXPECT_EQ(w.Elapsed(), 0);
    w.Start();
    platform_clock::Advance(7);
    EXPECT_EQ(w.Elapsed(), 7);
}

TEST_F(Stopwatch, TickCountWrapKeepsGrowing)
{
    // The clock is set 100 ms before the 32-bit tick count wraps. The next two advances, 60 and 90
    // ms, cross the wrap, and the elapsed time must still add up to 150.
    platform_clock::Set(0xFFFFFFFFull - 99); // 100 ms before the 32-bit tick count wraps
    TStopwatch w(nullptr);
    w.Start();
    platform_clock::Advance(60);
    EXPECT_EQ(w.Elapsed(), 60);
    platform_clock::Advance(90); // now past the wrap: GetTickCount is small again
    EXPECT_LT(GetTickCount(), 100u);
    EXPECT_EQ(w.Elapsed(), 150);
    platform_clock::Advance(1000);
    EXPECT_EQ(w.Elapsed(), 1150);
}

TEST_F(Stopwatch, HourlySamplerSeesAWrapNobodyRead)
{
    FakeTimer::State timer;
    platform_clock::Set(0xFFFFFFFFull - 999);
    TStopwatch w(std::make_unique<FakeTimer>(timer));
    // Construction sets the interval to kSampleInterval but enables the timer only when the
    // stopwatch starts.
    EXPECT_EQ(timer.interval, TStopwatch::kSampleInterval);
    EXPECT_FALSE(timer.enabled);
    w.Start();
    EXPECT_TRUE(timer.enabled);
    // Just after the wrap the sampler fires; then the clock runs on to a value above the start's
    // low bits, which without the sample would look like no wrap at all.
    platform_clock::Advance(2000);
    ASSERT_TRUE(timer.handler);
    // The handler is fired by hand 2000 ms after the start, 1000 ms past the wrap.
    timer.handler();
    platform_clock::Advance(0xFFFFFFFFull - 5000);
    // The elapsed time is the sum of both advances: 2000 + 4294962295 = 4294964295 ms.
    EXPECT_EQ(w.Elapsed(), int64_t(2000) + int64_t(0xFFFFFFFFull - 5000));
    w.Stop();
    EXPECT_FALSE(timer.enabled);
}

TEST_F(Stopwatch, FactoryMakesTheSampler)
{
    FakeTimer::State timer;
    // The default constructor takes its sampler from the factory, so enabling it shows up in this
    // State.
    SetIntervalTimerFactory([&] { return std::make_unique<FakeTimer>(timer); });
    {
        TStopwatch w;
        w.Start();
        EXPECT_TRUE(timer.enabled);
    }
    SetIntervalTimerFactory(nullptr);
    // With the factory cleared, CreateIntervalTimer returns null.
    EXPECT_EQ(CreateIntervalTimer(), nullptr);
}
