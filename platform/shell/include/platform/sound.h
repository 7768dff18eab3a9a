// Playing sounds held in memory, one at a time, in the background.
#pragma once

#include "platform/wav.h"
#include "platform/windef.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002; // we have no default sound: nothing plays either way
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_PURGE = 0x0040;

// With no sound: stops what is playing and returns TRUE. Sounds are only played from memory here,
// through PlaySoundMemory, so any other call returns FALSE.
BOOL PlaySoundA(LPCSTR sound, void* module, DWORD flags);
// Plays the WAV image of `size` bytes (flags must hold SND_MEMORY). The sound that was playing stops
// first. The image is copied: the caller may free it at once. A sound that is not 8- or 16-bit PCM
// in one or two channels plays nothing and returns FALSE. Without SND_ASYNC the call waits.
BOOL PlaySoundMemory(const void* image, size_t size, DWORD flags);

namespace sound {

class Player {
public:
    virtual ~Player() = default;
    // Starts the sound, replacing the one that plays.
    virtual void Play(const PcmSound& sound) = 0;
    virtual void Stop() = 0;
    // Returns when the sound started last has ended.
    virtual void Wait() {}
};

// Plays nothing.
class SilentPlayer final : public Player {
public:
    void Play(const PcmSound&) override {}
    void Stop() override {}
};

// Remembers what it was told, in order.
class RecordingPlayer final : public Player {
public:
    struct Event {
        enum class Kind { Play, Stop } kind;
        PcmFormat format; // of a play
        size_t bytes = 0; // sample bytes of a play
        friend bool operator==(const Event&, const Event&) = default;
    };
    void Play(const PcmSound& sound) override;
    void Stop() override;
    std::vector<Event> Events() const;
    void ClearEvents();

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

// The sound device through ALSA; where no device opens, sounds pass in silence.
std::unique_ptr<Player> MakeDevicePlayer();

// The player that PlaySoundA and PlaySoundMemory use; null restores the device player.
void SetPlayer(Player* player);
Player& CurrentPlayer();

} // namespace sound
