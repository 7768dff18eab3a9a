#include "platform/depth_guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// An object that a call on its own stack may destroy: destroying it while calls are running only
// marks it; the outermost call's guard frees it. This is the pattern of every user of the guard.
struct Host {
    int depth = 0;
    bool dying = false;
    std::vector<int>* freed;
    int id;

    Host(std::vector<int>* freedLog, int hostId) : freed(freedLog), id(hostId) {}
    ~Host() { freed->push_back(id); }

    void Destroy()
    {
        if (depth > 0)
            dying = true;
        else
            delete this;
    }
    // A call into the client: `body` runs with the call counted.
    template <class F> void Call(F&& body)
    {
        platform::DepthGuard guard(depth, [this] {
            if (dying)
                delete this;
        });
        body();
    }
};

TEST(DepthGuard, TheDeferredActionRunsOnlyWhenTheOutermostCallReturns)
{
    std::vector<int> freed;
    auto* host = new Host(&freed, 1);
    int depthInside = 0;
    host->Call([&] {
        host->Call([&] {
            depthInside = host->depth;
            host->Destroy(); // under two calls: deferred
        });
        EXPECT_TRUE(freed.empty()); // the inner return is not the outermost
        EXPECT_EQ(host->depth, 1);
        EXPECT_TRUE(host->dying);
    });
    EXPECT_EQ(depthInside, 2);
    EXPECT_EQ(freed, std::vector<int>{1}); // freed once, by the outermost guard (ASan checks the rest)
}

TEST(DepthGuard, ObjectsNotDestroyedSurviveTheirCallsAndTheCountReturnsToZero)
{
    std::vector<int> freed;
    auto host = std::make_unique<Host>(&freed, 2);
    for (int i = 0; i < 3; ++i)
        host->Call([&] { host->Call([] {}); });
    EXPECT_EQ(host->depth, 0);
    EXPECT_TRUE(freed.empty());
    host.reset();
    EXPECT_EQ(freed, std::vector<int>{2});
}

TEST(DepthGuard, AnExceptionEndingTheOutermostCallStillRunsTheAction)
{
    std::vector<int> freed;
    auto* host = new Host(&freed, 3);
    EXPECT_THROW(host->Call([&] {
        host->Call([&] {
            host->Destroy();
            throw std::runtime_error("script error");
        });
    }),
                 std::runtime_error);
    EXPECT_EQ(freed, std::vector<int>{3});
}

TEST(DepthGuard, WithoutAnActionItOnlyCounts)
{
    int depth = 0;
    {
        platform::DepthGuard outer(depth);
        platform::DepthGuard inner(depth);
        EXPECT_EQ(depth, 2);
    }
    EXPECT_EQ(depth, 0);
}

} // namespace
