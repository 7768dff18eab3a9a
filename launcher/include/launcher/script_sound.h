// Sound objects of the scripts: a whole sound file held in memory, played in the background.
#pragma once

#include "launcher/script_objects.h"

#include <cstdint>
#include <string>
#include <vector>

class TStream;

namespace launcher {

class CommandTable;

class TSound : public TScriptObject {
public:
    ~TSound() override;

    // Sounds above this size are not loaded.
    static constexpr int64_t kMaxBytes = int64_t(64) << 20;

    bool Loaded() const { return loaded_; }
    const std::vector<uint8_t>& Data() const { return data_; }

    // When a sound is loaded: stops every sound the program plays and drops the data.
    void Clear();
    // Reads the whole file (others may read it meanwhile); false on any failure.
    bool LoadFromFile(const std::string& fileName);
    // Clear, then the rest of the stream from its position; false when not all of it was read.
    bool LoadFromStream(TStream& stream);
    // Starts the loaded sound and returns at once; nothing without data.
    void Play();

    std::string Name;

private:
    std::vector<uint8_t> data_;
    bool loaded_ = false;
};

// The statement "NEWSOUND" and the sound methods "LOAD", "PLAY" and "CLEAR".
void RegisterSoundCommands(CommandTable& table);

} // namespace launcher
