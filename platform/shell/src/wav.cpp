/*
 * Parses a RIFF WAVE image into a PCM format and its samples. ReadWav checks the 12-byte header,
 * then walks the chunks in order. A "fmt " chunk is validated and stored, the first "data" chunk
 * after it ends the walk with a result, and any other chunk is skipped. Every failure returns
 * through Fail with a WavError, which ToString turns into a short message.
 */
#include "platform/wav.h"

#include "platform/byte_reader.h"

#include <cstring>

namespace sound {
namespace {

bool Tag(const bytes::Reader& r, size_t at, const char* tag)
{
    // Checks bounds before comparing, so a tag cut off at the end reads as absent rather than
    // reading past the image.
    return r.Has(at, 4) && std::memcmp(r.Data().data() + at, tag, 4) == 0;
}

WavResult Fail(WavError e)
{
    WavResult r;
    r.error = e;
    return r;
}

} // namespace

WavResult ReadWav(std::span<const uint8_t> image)
{
    const bytes::Reader r(image);
    if (r.Size() < 12)
        return Fail(WavError::TooShort);
    if (!Tag(r, 0, "RIFF"))
        return Fail(WavError::NotRiff);
    if (!Tag(r, 8, "WAVE"))
        return Fail(WavError::NotWave);

    bool haveFormat = false;
    PcmFormat format;
    size_t at = 12;
    uint32_t length = 0;
    // Runs while a chunk's length field at at + 4 can be read. The chunk id sits at at, and the
    // body starts eight bytes on.
    while (r.ReadAt(at + 4, length)) {
        const size_t bodyAt = at + 8;
        const size_t available = r.Size() - bodyAt;
        if (Tag(r, at, "fmt ")) {
            if (length > available)
                return Fail(WavError::ChunkOverrun);
            // Sixteen bytes cover exactly the six fields read below: 2+2+4+4+2+2.
            if (length < 16)
                return Fail(WavError::FormatTooShort);
            bytes::Reader f;
            r.Sub(bodyAt, length, f);
            uint16_t formatTag = 0, blockAlign = 0;
            f.Read(formatTag);
            if (formatTag != 1)
                return Fail(WavError::NotPcm);
            f.Read(format.channels);
            f.Read(format.samplesPerSecond);
            f.Skip(4); // average bytes per second: follows from the rest
            f.Read(blockAlign);
            f.Read(format.bitsPerSample);
            if (format.channels != 1 && format.channels != 2)
                return Fail(WavError::UnsupportedChannels);
            if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
                return Fail(WavError::UnsupportedBits);
            if (format.samplesPerSecond == 0)
                return Fail(WavError::BadRate);
            if (blockAlign != format.BlockAlign())
                return Fail(WavError::BadBlockAlign);
            // A later fmt chunk replaces this format, after passing the same checks.
            haveFormat = true;
        } else if (Tag(r, at, "data")) {
            if (!haveFormat)
                return Fail(WavError::NoFormat);
            // A data chunk longer than what remains is cut short instead of failing, then trimmed
            // to whole blocks. With BlockAlign() of 4 and 10 bytes left, count becomes 8.
            size_t count = std::min<size_t>(length, available);
            count -= count % format.BlockAlign();
            WavResult result;
            result.sound.format = format;
            const auto body = r.Data().subspan(bodyAt, count);
            result.sound.samples.assign(body.begin(), body.end());
            return result;
        } else if (length > available) {
            return Fail(WavError::ChunkOverrun);
        }
        // chunks start on even offsets
        const size_t step = size_t(length) + (length & 1u);
        // Stops once the next chunk would start at or past the end; otherwise the loop's ReadAt
        // decides whether its header fits. A length of 5 steps 6 bytes.
        if (step >= available)
            break;
        at = bodyAt + step;
    }
    // Reached when the chunks run out. A format without data reports NoData; no format at all
    // reports NoFormat.
    return Fail(haveFormat ? WavError::NoData : WavError::NoFormat);
}

std::string_view ToString(WavError error)
{
    switch (error) {
    case WavError::None:
        return "none";
    case WavError::TooShort:
        return "too short";
    case WavError::NotRiff:
        return "not RIFF";
    case WavError::NotWave:
        return "not WAVE";
    case WavError::ChunkOverrun:
        return "chunk runs past the end";
    case WavError::NoFormat:
        return "no format chunk";
    case WavError::FormatTooShort:
        return "format chunk too short";
    case WavError::NotPcm:
        return "not PCM";
    case WavError::UnsupportedChannels:
        return "unsupported channel count";
    case WavError::UnsupportedBits:
        return "unsupported sample size";
    case WavError::BadRate:
        return "no sample rate";
    case WavError::BadBlockAlign:
        return "block alignment does not match";
    case WavError::NoData:
        return "no data chunk";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

} // namespace sound
