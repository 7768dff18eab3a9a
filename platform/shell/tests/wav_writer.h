// Builds WAV images for the tests, chunk by chunk, so that each can be broken on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shelltest {

using Bytes = std::vector<uint8_t>;

// Little-endian, low byte first, keeping only the low 16 bits of v; Le32 writes the low half, then
// the high.
inline void Le16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Le32(Bytes& b, uint32_t v)
{
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}

// The size field holds the unpadded body length, while an odd body gets one zero byte after it;
// pad = false leaves that byte out.
inline Bytes Chunk(const char* tag, const Bytes& body, bool pad = true)
{
    Bytes b(tag, tag + 4);
    Le32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && body.size() % 2)
        b.push_back(0);
    return b;
}

// Writes the 16-byte format body; a negative blockAlign means channels * bits / 8, e.g. 2 * 16 / 8
// = 4, and the byte rate is rate * align.
inline Bytes FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1)
{
    Bytes f;
    const uint16_t align = blockAlign >= 0 ? uint16_t(blockAlign) : uint16_t(channels * bits / 8);
    Le16(f, tag);
    Le16(f, channels);
    Le32(f, rate);
    Le32(f, rate * align);
    Le16(f, align);
    Le16(f, bits);
    return f;
}

// The size field counts the form type and the chunks, not the 8-byte RIFF header.
inline Bytes Riff(const std::vector<Bytes>& chunks, const char* kind = "WAVE")
{
    Bytes body(kind, kind + 4);
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b{'R', 'I', 'F', 'F'};
    Le32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes Wav(uint16_t channels, uint32_t rate, uint16_t bits, size_t dataBytes)
{
    // Filled with i * 7 so the samples differ and a wrong offset shows.
    Bytes data(dataBytes);
    for (size_t i = 0; i < dataBytes; ++i)
        data[i] = uint8_t(i * 7);
    // Format tag 1, which the tests treat as PCM.
    return Riff({Chunk("fmt ", FormatBody(1, channels, rate, bits)), Chunk("data", data)});
}

} // namespace shelltest
