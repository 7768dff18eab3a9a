/*
 * Tests the script's sound object against a recording player that takes the place of the real one.
 * The tests check which Play and Stop events LOAD, PLAY, CLEAR and deleting the sound produce, how
 * wrong calls are reported, and that a missing archive member aborts the run. WAV fixtures are
 * built in memory. Archives are written with compound_archive entries and named in scripts as
 * "file:member".
 */
#include "script_fixture.h"

#include "launcher/compound_file.h"
#include "launcher/script_sound.h"

#include "compound_archive_writer.h"
#include "platform/sound.h"

#include <fstream>

using namespace launcher;
using Event = sound::RecordingPlayer::Event;
using Kind = Event::Kind;
using Bytes = std::vector<uint8_t>;

namespace {

// Little-endian byte order, as WAV headers require; each shift takes the next byte.
std::string Le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Le16(uint16_t v) { return {char(v), char(v >> 8)}; }

// A PCM WAV file of `bytes` sample bytes.
std::string Wav(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t bytes)
{
    // Bytes per sample frame; for example, 2 channels of 16 bits give 4, and 22050 Hz then gives a
    // byte rate of 88200.
    const uint16_t align = uint16_t(channels * bits / 8);
    std::string fmt = Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
    std::string body = "WAVE" + std::string("fmt ") + Le32(uint32_t(fmt.size())) + fmt + "data" + Le32(bytes) +
                       std::string(bytes, '\x40');
    // The RIFF size counts everything after the size field itself.
    return "RIFF" + Le32(uint32_t(body.size())) + body;
}

class SoundScriptTest : public ScriptTest {
protected:
    SoundScriptTest() { sound::SetPlayer(&player); }
    // Clear runs before the player is unset, so the Stop from deleting a loaded sound still
    // reaches the recording player.
    ~SoundScriptTest() override
    {
        interpreter.Clear();
        sound::SetPlayer(nullptr);
    }
    sound::RecordingPlayer player;
};

} // namespace

TEST_F(SoundScriptTest, LoadPlayAndClearInOrder)
{
    const std::string a = machine.write("a.wav", Wav(1, 11025, 8, 100));
    // Only a RIFF tag and a WAVE tag, with no chunks.
    const std::string broken = machine.write("broken.wav", "RIFF....WAVE");
    std::vector<uint8_t> archive;
    compound_archive::AppendEntry(archive, "other.wav", "x");
    // The member is stored as "C.WAV", but the script asks for "c.wav". The expected Play of that
    // sound shows the lookup ignores case.
    compound_archive::AppendEntry(archive, "C.WAV", Wav(2, 22050, 16, 40));
    const std::string dat = machine.write("snd.dat", std::string(archive.begin(), archive.end()));

    Load("[Start]\n"
         "NEWSOUND S\n"
         "S.PLAY\n" // nothing loaded yet
         "S.LOAD \"" +
         a +
         "\"\n"
         "S.PLAY 1,2\n"
         "S.LOAD \"" +
         machine.dataDir() +
         "/missing.wav\"\n" // ignored: the sound stays
         "S.PLAY\n"
         "S.LOAD \"" +
         dat +
         ":c.wav\"\n"
         "S.PLAY\n"
         "S.CLEAR\n"
         "S.PLAY\n"
         "S.CLEAR\n"
         "S.LOAD \"" +
         broken +
         "\"\n"
         "S.PLAY\n"
         "MESSAGE \"done\"\n");
    EXPECT_TRUE(RunProc("Start"));
    EXPECT_EQ(Texts(), std::vector<std::string>{"done"});
    // After the first CLEAR, neither the PLAY nor the second CLEAR adds an event. A failed load of
    // a missing file keeps the earlier sound, which is why it plays twice.
    const std::vector<Event> expected = {
        {Kind::Play, {1, 11025, 8}, 100},
        {Kind::Play, {1, 11025, 8}, 100},
        {Kind::Stop, {}, 0}, // loading over a sound stops what plays
        {Kind::Play, {2, 22050, 16}, 40},
        {Kind::Stop, {}, 0}, // CLEAR
        {Kind::Stop, {}, 0}, // the broken sound ends what played and plays nothing
    };
    EXPECT_EQ(player.Events(), expected);
    auto* s = dynamic_cast<TSound*>(interpreter.Find("S"));
    ASSERT_NE(s, nullptr);
    // After the broken file, the sound still counts as loaded.
    EXPECT_TRUE(s->Loaded());

    // Deleting a loaded sound stops the sounds.
    player.ClearEvents();
    interpreter.Clear();
    EXPECT_EQ(player.Events(), (std::vector<Event>{{Kind::Stop, {}, 0}}));
}

TEST_F(SoundScriptTest, WrongCallsAreReported)
{
    // "S.LOAD 5" passes a number where text is wanted; the other two procedures give the wrong
    // number of parameters.
    Load("[Start]\nNEWSOUND S\nS.LOAD 5\n[Two]\nS.LOAD \"a\",\"b\"\n[New]\nNEWSOUND\n[Again]\nNEWSOUND S\n");
    RunProc("Start");
    RunProc("Two");
    RunProc("New");
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Error in parameters in line 2 of procedure \"Start\".",
                           "Incorrect number of parameters in line 1 of procedure \"Two\".",
                           "Incorrect number of parameters in line 1 of procedure \"New\".",
                       }));
    TObject* first = interpreter.Find("S");
    RunProc("Again");
    // Running NEWSOUND again with the same name replaces the object the name finds.
    EXPECT_NE(interpreter.Find("S"), first); // the name's entry takes the new sound
    EXPECT_NE(dynamic_cast<TSound*>(interpreter.Find("S")), nullptr);
}

TEST_F(SoundScriptTest, AMissingArchiveMemberEndsTheEvent)
{
    std::vector<uint8_t> archive;
    compound_archive::AppendEntry(archive, "a.wav", Wav(1, 8000, 8, 4));
    const std::string dat = machine.write("snd.dat", std::string(archive.begin(), archive.end()));
    Load("[Start]\nNEWSOUND S\nS.LOAD \"" + dat + ":nothere.wav\"\nMESSAGE \"not reached\"\n");
    // The missing member raises an exception out of Run instead of a dialog, so the MESSAGE after
    // it never runs.
    EXPECT_THROW(RunProc("Start"), EFileInCompoundFileNotFound);
    EXPECT_TRUE(Texts().empty());
}
