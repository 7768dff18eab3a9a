/*
 * Checks the PlaySound entry points against a RecordingPlayer that SoundTest installs through
 * sound::SetPlayer before each test and removes after it, so every play and stop is recorded as an
 * Event instead of being heard. The first test compares the event list after a run of calls; the
 * second frees the image right after a play to show the recorded play does not depend on it.
 */
#include "platform/sound.h"
#include "wav_writer.h"

#include <gtest/gtest.h>

namespace {

using namespace shelltest;
using Event = sound::RecordingPlayer::Event;
using Kind = Event::Kind;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { sound::SetPlayer(&player); }
    void TearDown() override { sound::SetPlayer(nullptr); }
    sound::RecordingPlayer player;
};

TEST_F(SoundTest, RecordsPlaysAndStopsInOrder)
{
    const Bytes mono = Wav(1, 11025, 8, 100);
    const Bytes stereo = Wav(2, 44100, 16, 400);
    // Its format claims 24 bits, which the WAV reader rejects.
    const Bytes broken = Riff({Chunk("fmt ", FormatBody(1, 1, 8000, 24)), Chunk("data", Bytes(6))});
    const DWORD flags = SND_ASYNC | SND_NODEFAULT | SND_MEMORY;

    EXPECT_TRUE(PlaySoundMemory(mono.data(), mono.size(), flags));
    EXPECT_TRUE(PlaySoundMemory(stereo.data(), stereo.size(), flags));
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, SND_PURGE));
    EXPECT_FALSE(PlaySoundMemory(broken.data(), broken.size(), flags)); // ends what played, plays nothing
    EXPECT_FALSE(PlaySoundMemory(mono.data(), mono.size(), SND_ASYNC)); // not marked as memory
    EXPECT_FALSE(PlaySoundA("C:\\WINDOWS\\MEDIA\\DING.WAV", nullptr, SND_ASYNC));

    // The purge and the three rejected calls leave three stops between them and no play.
    const std::vector<Event> expected = {
        {Kind::Play, {1, 11025, 8}, 100},
        {Kind::Play, {2, 44100, 16}, 400},
        {Kind::Stop, {}, 0},
        {Kind::Stop, {}, 0},
        {Kind::Stop, {}, 0},
    };
    EXPECT_EQ(player.Events(), expected);
}

TEST_F(SoundTest, TheImageMayBeFreedOnceThePlayHasStarted)
{
    auto image = std::make_unique<Bytes>(Wav(1, 8000, 16, 64));
    ASSERT_TRUE(PlaySoundMemory(image->data(), image->size(), SND_ASYNC | SND_MEMORY));
    // Releasing the caller's buffer must not change what was recorded.
    image.reset();
    ASSERT_EQ(player.Events().size(), 1u);
    EXPECT_EQ(player.Events()[0].bytes, 64u);
}

} // namespace
