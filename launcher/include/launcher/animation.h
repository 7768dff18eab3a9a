// Animations: lists of (frame, duration) steps with a mode for what happens at the end, and the
// playback state a sprite keeps to step one on the master clock.
#pragma once

#include "launcher/script_objects.h"

#include "platform/vcl/sysutils.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

class EFrameIndexOutOfBounds : public Exception {
public:
    EFrameIndexOutOfBounds() : Exception("Animation frame index out of bounds") {}
};

enum TAnimationMode : uint8_t { amNone = 0, amForward = 1, amBackward = 2, amPingPong = 3 };

class TAnimation : public TObject {
public:
    static constexpr int32_t kDefaultDuration = 250;

    int StepCount() const { return int(frames_.size()); }
    int32_t Frames(int i) const;
    int32_t Durations(int i) const;
    // Growing appends steps showing the frame of the step before (0 for the first) for 250 ms.
    void SetStepCount(int n);
    void SetFrame(int i, int32_t frame);
    void SetDuration(int i, int32_t milliseconds);

    uint8_t Mode = amNone;
    int32_t LoopStart = 0; // step at which FORWARD restarts and BACKWARD and PINGPONG turn

private:
    void Check(int i) const;
    std::vector<int32_t> frames_;
    std::vector<int32_t> durations_;
};

// An animation made by a script for one sprite; the interpreter owns it.
class TScriptAnimation : public TAnimation, public TInterpreterOwned {
public:
    TObject* Sprite = nullptr;
    std::string Name;
};

// The playback state of one sprite: which animation, where in it, and since when.
class TAnimationPlayback {
public:
    TAnimation* Animation = nullptr; // current animation, not owned
    int32_t Step = 0;
    int32_t Direction = 1;
    bool Turned = false;
    int64_t StepStart = 0; // master ms

    bool Playing() const { return playing_; }
    // Starting a stopped playback begins at step 0 going forward (it stays stopped without an
    // animation or without steps); starting a playing one changes nothing.
    void SetPlaying(bool value, int64_t masterTime);
    // Advances to master time t, passing every step the elapsed time covers. Returns the frame to
    // show, or nothing when not playing. A cycle whose steps add up to no time at all can never
    // catch up: the playback stops on the step it has reached.
    std::optional<int32_t> StepAnimation(int64_t t);

private:
    bool playing_ = false;
};

} // namespace launcher
