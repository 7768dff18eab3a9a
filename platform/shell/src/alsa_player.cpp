// The sound device through ALSA. Each sound plays on a worker thread that writes the samples in
// short slices, so that a stop takes effect within one slice.
#include "platform/sound.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace sound {
namespace {

// ALSA reports a missing device on standard error; a machine without sound is normal for us.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

class AlsaPlayer final : public Player {
public:
    AlsaPlayer() { snd_lib_error_set_handler(&Quiet); }
    ~AlsaPlayer() override { Stop(); }

    void Play(const PcmSound& sound) override
    {
        Stop();
        stop_ = false;
        worker_ = std::thread([this, sound] { Run(sound); });
    }

    void Stop() override
    {
        stop_ = true;
        if (worker_.joinable())
            worker_.join();
    }

    void Wait() override
    {
        if (worker_.joinable())
            worker_.join();
    }

private:
    void Run(const PcmSound& sound)
    {
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return;
        const snd_pcm_format_t format = sound.format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, sound.format.channels,
                               sound.format.samplesPerSecond, 1, 200000) < 0) {
            snd_pcm_close(pcm);
            return;
        }
        const size_t frameBytes = sound.format.BlockAlign();
        const size_t frames = sound.samples.size() / frameBytes;
        const size_t slice = std::max<size_t>(1, sound.format.samplesPerSecond / 20);
        size_t done = 0;
        while (done < frames && !stop_) {
            const size_t count = std::min(slice, frames - done);
            snd_pcm_sframes_t n = snd_pcm_writei(pcm, sound.samples.data() + done * frameBytes, count);
            if (n < 0) {
                if (snd_pcm_recover(pcm, int(n), 1) < 0)
                    break;
                continue;
            }
            done += size_t(n);
        }
        // Let what is buffered play out unless told to stop.
        while (!stop_) {
            snd_pcm_sframes_t delay = 0;
            if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        snd_pcm_drop(pcm);
        snd_pcm_close(pcm);
    }

    std::thread worker_;
    std::atomic<bool> stop_{false};
};

} // namespace

std::unique_ptr<Player> MakeAlsaPlayer() { return std::make_unique<AlsaPlayer>(); }

} // namespace sound
