// The WAV reader of sounds held in memory.
#include "platform/wav.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sound::WavResult r = sound::ReadWav({data, size});
    if (r) {
        // Accepted sounds hold whole frames of a format the players take.
        const sound::PcmFormat& f = r.sound.format;
        if ((f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
            f.samplesPerSecond == 0 || r.sound.samples.size() % f.BlockAlign() != 0 || r.sound.samples.size() > size)
            std::abort();
    }
    return 0;
}
