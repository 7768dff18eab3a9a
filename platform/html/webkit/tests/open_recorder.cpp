// Records what the desktop is asked to open, for the new-window test (kept apart: the shell's
// header and the window manager's both name the show commands).
#include "platform/shell.h"

#include <string>
#include <vector>

namespace htmltest {
namespace {

struct RecordingExecutor : shell::Executor {
    std::vector<std::string> opened;
    intptr_t Execute(const shell::ExecuteRequest& r) override
    {
        opened.push_back(r.file);
        return kShellExecuteStarted;
    }
};
RecordingExecutor g_executor;

} // namespace

void StartRecordingOpens()
{
    g_executor.opened.clear();
    shell::SetExecutor(&g_executor);
}

std::vector<std::string> StopRecordingOpens()
{
    shell::SetExecutor(nullptr);
    return g_executor.opened;
}

} // namespace htmltest
