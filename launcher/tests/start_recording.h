// Records what the shell is asked to start, in place of starting it, for tests that also need the
// window manager (whose header cannot be included together with the shell's).
#pragma once

#include <memory>
#include <string>
#include <vector>

class StartRecording {
public:
    StartRecording();
    ~StartRecording();
    StartRecording(const StartRecording&) = delete;
    StartRecording& operator=(const StartRecording&) = delete;

    // The files of the requests so far, in order.
    std::vector<std::string> Files() const;

private:
    struct Recorder;
    std::unique_ptr<Recorder> recorder_;
};
