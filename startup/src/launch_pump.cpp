// The start-and-wait tail: the wait sleeps in the message queue with a timer as its time-out, so the
// 3000 ms cost no processor time beyond the messages that arrive.
#include "startup/launch_pump.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/winexec.h"

namespace startup {

void ProcessMessagesFor(uint32_t ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        Application->ProcessMessages();
        const uint32_t passed = uint32_t(GetTickCount() - start);
        if (passed >= ms)
            return;
        // A thread timer for the rest of the time wakes the wait if nothing else does.
        UINT_PTR timer = SetTimer(nullptr, 0, ms - passed, nullptr);
        WaitMessage();
        if (timer)
            KillTimer(nullptr, timer);
    }
}

void StartAndProcessMessages(const std::string& command)
{
    WinExec(command.c_str(), SW_SHOWNORMAL);
    ProcessMessagesFor(kPumpMilliseconds);
}

bool FileExists(const std::string& path) { return !path.empty() && files::Exists(path) && !files::IsDirectory(path); }

} // namespace startup
