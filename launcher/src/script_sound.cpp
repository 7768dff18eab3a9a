/*
 * Holds a sound as bytes in memory, plays it asynchronously through the platform sound API, and
 * registers the script commands NEWSOUND, LOAD, PLAY and CLEAR for it. LOAD reads from a plain
 * file or from a member of a compound archive, depending on how ResolveScriptPath splits the
 * reference. Each stream load clears the old data first. Clear stops any playing sound before
 * freeing the bytes, since asynchronous memory playback reads from them.
 */
#include "launcher/script_sound.h"

#include "launcher/commands.h"
#include "launcher/compound_file.h"
#include "launcher/interpreter.h"
#include "launcher/script_paths.h"

#include "platform/sound.h"
#include "platform/vcl/classes.h"

namespace launcher {

TSound::~TSound() { Clear(); }

void TSound::Clear()
{
    if (!loaded_)
        return;
    PlaySoundA(nullptr, nullptr, SND_PURGE);
    data_.clear();
    data_.shrink_to_fit();
    loaded_ = false;
}

bool TSound::LoadFromFile(const std::string& fileName)
{
    try {
        TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
        LoadFromStream(stream);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TSound::LoadFromStream(TStream& stream)
{
    Clear();
    const int64_t position = stream.Position();
    const int64_t size = stream.Size();
    const int64_t count = size - position;
    // Reads from the current position to the end; a negative position, an empty remainder or more
    // than kMaxBytes leaves the sound cleared and returns false.
    if (position < 0 || count <= 0 || count > kMaxBytes)
        return false;
    data_.resize(size_t(count));
    const int64_t read = stream.Read(data_.data(), count);
    // A short read keeps the bytes that did arrive, so the sound may still play, but the result is
    // false.
    if (read < count)
        data_.resize(size_t(std::max<int64_t>(read, 0)));
    loaded_ = !data_.empty();
    return read == count;
}

void TSound::Play()
{
    if (loaded_)
        PlaySoundMemory(data_.data(), data_.size(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
}

namespace {

void NewSound(CommandCall& call)
{
    if (call.Count() != 1) {
        call.wrongCount = true;
        return;
    }
    auto sound = std::make_unique<TSound>();
    sound->Name = call.args[0];
    call.interpreter.AddObject(call.args[0], std::move(sound));
}

void Load(TSound& sound, CommandCall& call)
{
    if (call.Count() != 1) {
        call.wrongCount = true;
        return;
    }
    TScriptValue file = call.Arg(0);
    if (!file.IsString()) {
        call.badArgument = true;
        return;
    }
    ScriptPath path = ResolveScriptPath(file.text);
    if (path.plain) {
        sound.LoadFromFile(path.path); // a missing file keeps the sound that was there
    } else {
        // A missing archive or member raises and ends the event.
        TCompoundReaderStream stream(path.archive, path.path);
        sound.LoadFromStream(stream);
    }
}

} // namespace

void RegisterSoundCommands(CommandTable& table)
{
    table.AddStatement("NEWSOUND", NewSound);
    table.AddMethod<TSound>("LOAD", Load);
    table.AddMethod<TSound>("PLAY", [](TSound& sound, CommandCall&) { sound.Play(); });
    table.AddMethod<TSound>("CLEAR", [](TSound& sound, CommandCall&) { sound.Clear(); });
}

} // namespace launcher
