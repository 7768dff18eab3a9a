/*
 * Routes sound requests to one process-wide player: an installed override if any, otherwise a
 * device player made on first use. RecordingPlayer logs each Play and Stop under a mutex so tests
 * can read them back. The two Windows-style entry points at the end parse WAV images and drive
 * whichever player is current.
 */
#include "platform/sound.h"

#include <atomic>

namespace sound {

std::unique_ptr<Player> MakeAlsaPlayer(); // alsa_player.cpp, when built with ALSA

void RecordingPlayer::Play(const PcmSound& sound)
{
    std::lock_guard lock(mutex_);
    events_.push_back({Event::Kind::Play, sound.format, sound.samples.size()});
}

void RecordingPlayer::Stop()
{
    std::lock_guard lock(mutex_);
    events_.push_back({Event::Kind::Stop, {}, 0});
}

std::vector<RecordingPlayer::Event> RecordingPlayer::Events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

void RecordingPlayer::ClearEvents()
{
    std::lock_guard lock(mutex_);
    events_.clear();
}

std::unique_ptr<Player> MakeDevicePlayer()
{
#ifdef PLATFORM_SHELL_ALSA
    return MakeAlsaPlayer();
#else
    return std::make_unique<SilentPlayer>();
#endif
}

namespace {
// Holds a borrowed pointer. The caller of SetPlayer keeps the player alive while it is installed,
// and nullptr returns to the device player.
std::atomic<Player*> g_player{nullptr};
}

void SetPlayer(Player* player) { g_player.store(player); }

Player& CurrentPlayer()
{
    if (Player* p = g_player.load())
        return *p;
    // Built once, on the first call that finds no override installed.
    static std::unique_ptr<Player> device = MakeDevicePlayer();
    return *device;
}

} // namespace sound

BOOL PlaySoundA(LPCSTR sound, void* /*module*/, DWORD /*flags*/)
{
    // Only the null form, which stops playback, is handled. Any named sound fails without touching
    // the player.
    if (sound)
        return FALSE;
    sound::CurrentPlayer().Stop();
    return TRUE;
}

BOOL PlaySoundMemory(const void* image, size_t size, DWORD flags)
{
    sound::Player& player = sound::CurrentPlayer();
    // A null image stops playback and succeeds. An image without SND_MEMORY stops playback but
    // reports failure.
    if (!image || !(flags & SND_MEMORY)) {
        player.Stop();
        return image ? FALSE : TRUE;
    }
    sound::WavResult wav = sound::ReadWav({static_cast<const uint8_t*>(image), size});
    if (!wav) {
        player.Stop(); // a new sound always ends the old one, even one that cannot play
        return FALSE;
    }
    player.Play(wav.sound);
    if (!(flags & SND_ASYNC))
        player.Wait();
    return TRUE;
}
