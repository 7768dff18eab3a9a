/*
 * Checks sound::ReadWav on images built with the wav_writer helpers: accepted PCM layouts,
 * skipping of unknown chunks, trimming to whole frames, and one WavError for each broken or
 * unsupported file. A failed read is expected to leave the sample buffer empty, and every prefix
 * of a good image must either fail or keep a whole number of frames.
 */
#include "platform/wav.h"
#include "wav_writer.h"

#include <gtest/gtest.h>

namespace {

using namespace shelltest;
using sound::WavError;

TEST(ReadWav, AcceptsPcmOfEightAndSixteenBitsInOneOrTwoChannels)
{
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        size_t bytes;
    } cases[] = {{1, 11025, 8, 11}, {2, 22050, 8, 10}, {1, 44100, 16, 20}, {2, 44100, 16, 40}};
    for (const Case& c : cases) {
        Bytes image = Wav(c.channels, c.rate, c.bits, c.bytes);
        sound::WavResult r = sound::ReadWav(image);
        ASSERT_TRUE(r) << sound::ToString(r.error);
        EXPECT_EQ(r.sound.format, (sound::PcmFormat{c.channels, c.rate, c.bits}));
        ASSERT_EQ(r.sound.samples.size(), c.bytes);
        // Chunk pads odd data with one zero byte, so the samples start bytes + bytes % 2 before
        // the end: 11 bytes sit 12 bytes back.
        EXPECT_TRUE(std::equal(r.sound.samples.begin(), r.sound.samples.end(),
                               image.end() - long(c.bytes) - long(c.bytes % 2)));
    }
}

TEST(ReadWav, SkipsOtherChunksAndKeepsWholeFramesOfAShortDataChunk)
{
    // Mono 16-bit means 2-byte frames, so 7 bytes keep 6.
    Bytes data{1, 2, 3, 4, 5, 6, 7};
    // The LIST body is 3 bytes, so its padding byte must be skipped to find fmt; the fact chunk is
    // skipped too.
    Bytes image = Riff({Chunk("LIST", Bytes{'o', 'd', 'd'}), Chunk("fmt ", FormatBody(1, 1, 8000, 16)),
                        Chunk("fact", Bytes(4, 0)), Chunk("data", data)});
    sound::WavResult r = sound::ReadWav(image);
    ASSERT_TRUE(r) << sound::ToString(r.error);
    EXPECT_EQ(r.sound.samples, (Bytes{1, 2, 3, 4, 5, 6})); // the odd last byte is half a frame

    // A data chunk that claims more than the file holds plays what is there.
    Bytes cut = Wav(2, 8000, 16, 40);
    // The image is 12 + 24 + 48 = 84 bytes; cutting 13 leaves 27 of the 40 data bytes, trimmed to
    // 24 for the 4-byte frames of 16-bit stereo.
    cut.resize(cut.size() - 13);
    r = sound::ReadWav(cut);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.sound.samples.size(), 24u);
    // A longer format chunk (with an extension size) is fine.
    Bytes format = FormatBody(1, 1, 8000, 8);
    // 18 bytes instead of 16.
    format.insert(format.end(), {0, 0});
    EXPECT_TRUE(sound::ReadWav(Riff({Chunk("fmt ", format), Chunk("data", Bytes(4))})));
}

TEST(ReadWav, BrokenAndUnsupportedFilesPlayNothing)
{
    const Bytes pcm = FormatBody(1, 1, 8000, 8);
    Bytes shortFormat = pcm;
    // Two bytes short of the 16 a format body has.
    shortFormat.resize(14);
    Bytes hugeChunk = Riff({Chunk("fmt ", pcm)});
    // A JUNK chunk claiming 0x7FFFFFFF bytes; the RIFF size that Riff wrote does not count it.
    hugeChunk.insert(hugeChunk.end(), {'J', 'U', 'N', 'K', 0xFF, 0xFF, 0xFF, 0x7F, 0});
    Bytes hugeFormat = Riff({});
    // A fmt chunk claiming 0xFFFF bytes with only two following.
    hugeFormat.insert(hugeFormat.end(), {'f', 'm', 't', ' ', 0xFF, 0xFF, 0, 0, 1, 0});
    Bytes notRiff = Wav(1, 8000, 8, 4);
    notRiff[0] = 'X';
    // Right container, wrong form type.
    Bytes notWave = Riff({Chunk("fmt ", pcm), Chunk("data", Bytes(4))}, "AVI ");

    // The 4-bit case passes block align 1, since the default channels * bits / 8 would be 0; the
    // block-align case gives 3 where 16-bit mono takes 2. Tags 2, 3 and 0xFFFE are each refused as
    // not PCM, and a data chunk before fmt counts as no format.
    struct Case {
        const char* what;
        Bytes image;
        WavError expected;
    } cases[] = {
        {"empty", {}, WavError::TooShort},
        {"eleven bytes", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, WavError::TooShort},
        {"not RIFF", notRiff, WavError::NotRiff},
        {"not WAVE", notWave, WavError::NotWave},
        {"no chunks", Riff({}), WavError::NoFormat},
        {"data before format", Riff({Chunk("data", Bytes(4)), Chunk("fmt ", pcm)}), WavError::NoFormat},
        {"format chunk past the end", hugeFormat, WavError::ChunkOverrun},
        {"other chunk past the end", hugeChunk, WavError::ChunkOverrun},
        {"format too short", Riff({Chunk("fmt ", shortFormat), Chunk("data", Bytes(4))}), WavError::FormatTooShort},
        {"ADPCM", Riff({Chunk("fmt ", FormatBody(2, 1, 8000, 4, 256)), Chunk("data", Bytes(4))}), WavError::NotPcm},
        {"float", Riff({Chunk("fmt ", FormatBody(3, 1, 8000, 32)), Chunk("data", Bytes(8))}), WavError::NotPcm},
        {"extensible", Riff({Chunk("fmt ", FormatBody(0xFFFE, 2, 8000, 16)), Chunk("data", Bytes(4))}),
         WavError::NotPcm},
        {"no channels", Riff({Chunk("fmt ", FormatBody(1, 0, 8000, 8)), Chunk("data", Bytes(4))}),
         WavError::UnsupportedChannels},
        {"six channels", Riff({Chunk("fmt ", FormatBody(1, 6, 8000, 16)), Chunk("data", Bytes(12))}),
         WavError::UnsupportedChannels},
        {"24 bits", Riff({Chunk("fmt ", FormatBody(1, 1, 8000, 24)), Chunk("data", Bytes(6))}),
         WavError::UnsupportedBits},
        {"4 bits", Riff({Chunk("fmt ", FormatBody(1, 1, 8000, 4, 1)), Chunk("data", Bytes(6))}),
         WavError::UnsupportedBits},
        {"no rate", Riff({Chunk("fmt ", FormatBody(1, 1, 0, 8)), Chunk("data", Bytes(4))}), WavError::BadRate},
        {"block align", Riff({Chunk("fmt ", FormatBody(1, 1, 8000, 16, 3)), Chunk("data", Bytes(6))}),
         WavError::BadBlockAlign},
        {"no data", Riff({Chunk("fmt ", pcm), Chunk("LIST", Bytes(4))}), WavError::NoData},
    };
    // Every failure must also leave the samples empty.
    for (const Case& c : cases) {
        sound::WavResult r = sound::ReadWav(c.image);
        EXPECT_EQ(r.error, c.expected) << c.what << ": " << sound::ToString(r.error);
        EXPECT_TRUE(r.sound.samples.empty()) << c.what;
    }
    // Every cut of a good file either fails or keeps whole frames, reading nothing outside.
    const Bytes good = Wav(2, 8000, 16, 16);
    for (size_t n = 0; n < good.size(); ++n) {
        // first(n) views the first n bytes without copying.
        sound::WavResult r = sound::ReadWav(std::span(good).first(n));
        if (r) {
            EXPECT_EQ(r.sound.samples.size() % 4, 0u);
        }
    }
}

} // namespace
