// Waiting in tests on the Qt display backend: Qt's queue and our window messages keep running
// while the condition is polled, so that what the test waits for (a page load, a posted event, a
// child program reading our clipboard) can happen. Needs platform_user_qt.
#pragma once

#include "platform/testing/wait.h"
#include "platform/user_qt.h"
#include "platform/winuser.h"

namespace testing_support {

// Lets Qt deliver what it has queued and dispatches every window message waiting, then asks
// `done`, every millisecond until it returns true (true) or `timeout` has passed (false).
template <class Done> bool PumpUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    return WaitUntil(
        [&] {
            user::qt::ProcessEvents();
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            return done();
        },
        timeout);
}

} // namespace testing_support
