/*
 * Stands in for the shell's executor while a StartRecording lives: each request's file is stored
 * in order and reported as started, and destruction removes the executor again.
 */
#include "start_recording.h"

#include "platform/shell.h"

struct StartRecording::Recorder final : shell::Executor {
    intptr_t Execute(const shell::ExecuteRequest& request) override
    {
        files.push_back(request.file);
        // Reporting the request as started lets the calling code go on as if the program ran.
        return kShellExecuteStarted;
    }
    std::vector<std::string> files;
};

StartRecording::StartRecording() : recorder_(std::make_unique<Recorder>()) { shell::SetExecutor(recorder_.get()); }

StartRecording::~StartRecording() { shell::SetExecutor(nullptr); }

// Returns a copy, so later requests do not change a list already returned.
std::vector<std::string> StartRecording::Files() const { return recorder_->files; }
