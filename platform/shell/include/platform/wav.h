// Reading a WAV sound held in memory: uncompressed PCM, 8 or 16 bits, mono or stereo.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sound {

struct PcmFormat {
    uint16_t channels = 0; // 1 or 2
    uint32_t samplesPerSecond = 0;
    uint16_t bitsPerSample = 0; // 8 (unsigned) or 16 (signed, little-endian)
    uint16_t BlockAlign() const { return uint16_t(channels * (bitsPerSample / 8)); }
    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

struct PcmSound {
    PcmFormat format;
    std::vector<uint8_t> samples; // whole frames only
};

enum class WavError {
    None,
    TooShort,            // shorter than the RIFF header
    NotRiff,             // no "RIFF" tag
    NotWave,             // RIFF of another kind
    ChunkOverrun,        // a chunk header or the format chunk runs past the end
    NoFormat,            // no "fmt " chunk before the data
    FormatTooShort,      // format chunk below 16 bytes
    NotPcm,              // compressed or extensible formats
    UnsupportedChannels, // not 1 or 2
    UnsupportedBits,     // not 8 or 16
    BadRate,             // 0 samples per second
    BadBlockAlign,       // block alignment that does not match channels and bits
    NoData,              // no "data" chunk
};

struct WavResult {
    WavError error = WavError::None;
    PcmSound sound;
    explicit operator bool() const { return error == WavError::None; }
};

// A data chunk that claims more bytes than the image holds plays the whole frames that are there.
WavResult ReadWav(std::span<const uint8_t> image);

std::string_view ToString(WavError error);

} // namespace sound
