// The deferred command: what the idle pass runs, and what a request written meanwhile does.
#include "atlas/pending_command.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class RecordingTarget : public PendingCommandTarget {
public:
    // Each override records one string per call ("globe <pane> <param count>", "pane <pane> <url>"
    // or "window <name> <url>") so a test can compare the whole sequence at once, then runs onCall
    // so a test can act while the pass is inside the target.
    void LoadGlobeInPane(int pane, const std::vector<PGParam>& params) override
    {
        calls.push_back("globe " + std::to_string(pane) + " " + std::to_string(params.size()));
        if (onCall)
            onCall();
    }
    void NavigatePane(short pane, const std::string& url) override
    {
        calls.push_back("pane " + std::to_string(pane) + " " + url);
        if (onCall)
            onCall();
    }
    void NavigateNamedWindow(const std::string& name, const std::string& url) override
    {
        calls.push_back("window " + name + " " + url);
        if (onCall)
            onCall();
    }
    std::vector<std::string> calls;
    // Empty by default; a test sets it to write a new request into the slot while a command runs.
    std::function<void()> onCall;
};

TEST(PendingCommand, EachKindRunsOnceAndEmptiesTheSlot)
{
    RecordingTarget target;
    PendingCommand slot;
    // A default slot holds no request, so the pass does nothing and reports false.
    EXPECT_FALSE(RunPendingCommand(slot, &target));

    // The brace order is kind, windowName, pane, text; "GLOBE=3, LAT=1.5" parses into two params,
    // which gives "globe 0 2".
    slot = {PendingLoadGlobe, "KEEP", 0, "GLOBE=3, LAT=1.5"};
    EXPECT_TRUE(RunPendingCommand(slot, &target));
    EXPECT_EQ(slot.kind, PendingNone);
    EXPECT_EQ(slot.text, "");
    EXPECT_EQ(slot.windowName, "KEEP") << "a globe request leaves the window name";

    slot = {PendingPaneNavigate, "KEEP", -2, "a.htm"};
    RunPendingCommand(slot, &target);
    slot = {PendingNavigateWindow, "INFO", 5, "b.htm"};
    RunPendingCommand(slot, &target);
    // Unlike a globe request, a window request clears windowName after it runs.
    EXPECT_EQ(slot.windowName, "");
    EXPECT_EQ(slot.pane, 5) << "the pane field keeps what it held";
    // The slot was emptied by the previous run, so a second run finds nothing.
    EXPECT_FALSE(RunPendingCommand(slot, &target));

    EXPECT_EQ(target.calls, (std::vector<std::string>{"globe 0 2", "pane -2 a.htm", "window INFO b.htm"}));
}

TEST(PendingCommand, UnparsableGlobeTextsAndMissingFramesDropTheRequest)
{
    RecordingTarget target;
    // "GLOBE=(3" does not parse: the pass still reports true and empties the slot, but calls
    // nothing.
    PendingCommand slot{PendingLoadGlobe, "", 0, "GLOBE=(3"};
    EXPECT_TRUE(RunPendingCommand(slot, &target));
    slot = {PendingPaneNavigate, "", 1, "a.htm"};
    // With no target the request is dropped, not kept for a later pass.
    EXPECT_TRUE(RunPendingCommand(slot, nullptr));
    EXPECT_EQ(slot.kind, PendingNone);
    EXPECT_TRUE(target.calls.empty());
}

TEST(PendingCommand, OfTwoRequestsBeforeAPassTheSecondRuns)
{
    RecordingTarget target;
    PendingCommand slot;
    slot.kind = PendingPaneNavigate;
    slot.pane = 0;
    slot.text = "first.htm";
    // The slot holds a single request, so each write replaces the one before it.
    slot.kind = PendingPaneNavigate;
    slot.pane = 1;
    slot.text = "second.htm";
    RunPendingCommand(slot, &target);
    EXPECT_EQ(target.calls, std::vector<std::string>{"pane 1 second.htm"});
}

TEST(PendingCommand, ARequestWrittenWhileOneRunsWaitsForTheNextPass)
{
    // A navigation that meets a globe link writes a new request while the pass runs it.
    RecordingTarget target;
    PendingCommand slot{PendingPaneNavigate, "", 0, "page.htm"};
    target.onCall = [&] {
        // The hook clears itself first, so the second run's globe call does not write yet another
        // request.
        target.onCall = nullptr;
        slot.kind = PendingLoadGlobe;
        slot.pane = 0;
        slot.text = "GLOBE=1";
    };
    // The request written during the call survives, so the pass must empty the slot before calling
    // the target, not after it returns.
    RunPendingCommand(slot, &target);
    EXPECT_EQ(slot.kind, PendingLoadGlobe);
    EXPECT_EQ(slot.text, "GLOBE=1");
    RunPendingCommand(slot, &target);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"pane 0 page.htm", "globe 0 1"}));
}

} // namespace
