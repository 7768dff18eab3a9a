#include "platform/wav.h"

#include <cstring>

namespace sound {
namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

WavResult Fail(WavError e) {
    WavResult r;
    r.error = e;
    return r;
}

} // namespace

WavResult ReadWav(std::span<const uint8_t> image) {
    const uint8_t* base = image.data();
    const size_t size = image.size();
    if (size < 12) return Fail(WavError::TooShort);
    if (!Tag(base, "RIFF")) return Fail(WavError::NotRiff);
    if (!Tag(base + 8, "WAVE")) return Fail(WavError::NotWave);

    bool haveFormat = false;
    PcmFormat format;
    size_t at = 12;
    while (size - at >= 8) {
        const uint8_t* chunk = base + at;
        const uint32_t length = U32(chunk + 4);
        const size_t bodyAt = at + 8;
        const size_t available = size - bodyAt;
        if (Tag(chunk, "fmt ")) {
            if (length > available) return Fail(WavError::ChunkOverrun);
            if (length < 16) return Fail(WavError::FormatTooShort);
            const uint8_t* f = base + bodyAt;
            if (U16(f) != 1) return Fail(WavError::NotPcm);
            format.channels = U16(f + 2);
            format.samplesPerSecond = U32(f + 4);
            const uint16_t blockAlign = U16(f + 12);
            format.bitsPerSample = U16(f + 14);
            if (format.channels != 1 && format.channels != 2) return Fail(WavError::UnsupportedChannels);
            if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return Fail(WavError::UnsupportedBits);
            if (format.samplesPerSecond == 0) return Fail(WavError::BadRate);
            if (blockAlign != format.BlockAlign()) return Fail(WavError::BadBlockAlign);
            haveFormat = true;
        } else if (Tag(chunk, "data")) {
            if (!haveFormat) return Fail(WavError::NoFormat);
            size_t bytes = std::min<size_t>(length, available);
            bytes -= bytes % format.BlockAlign();
            WavResult r;
            r.sound.format = format;
            r.sound.samples.assign(base + bodyAt, base + bodyAt + bytes);
            return r;
        } else if (length > available) {
            return Fail(WavError::ChunkOverrun);
        }
        // chunks start on even offsets
        const size_t step = size_t(length) + (length & 1u);
        if (step >= available) break;
        at = bodyAt + step;
    }
    return Fail(haveFormat ? WavError::NoData : WavError::NoFormat);
}

std::string_view ToString(WavError error) {
    switch (error) {
    case WavError::None: return "none";
    case WavError::TooShort: return "too short";
    case WavError::NotRiff: return "not RIFF";
    case WavError::NotWave: return "not WAVE";
    case WavError::ChunkOverrun: return "chunk runs past the end";
    case WavError::NoFormat: return "no format chunk";
    case WavError::FormatTooShort: return "format chunk too short";
    case WavError::NotPcm: return "not PCM";
    case WavError::UnsupportedChannels: return "unsupported channel count";
    case WavError::UnsupportedBits: return "unsupported sample size";
    case WavError::BadRate: return "no sample rate";
    case WavError::BadBlockAlign: return "block alignment does not match";
    case WavError::NoData: return "no data chunk";
    }
    return "?";
}

} // namespace sound
