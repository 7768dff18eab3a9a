// The process-wide preferences record: shading, graticule and layer-set switches, kept in a
// 136-byte file in the user's save folder. The folder itself is the program's (its host's
// MakeSavePath names the file), so the record holds no copy of it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class GlobePreferences {
public:
    static constexpr size_t kFileSize = 136;

    int32_t shadow = 0;
    int32_t grid = 0;
    int32_t layerSetOn[32] = {};

    // The one record of the process, kept in the current globe view context.
    static GlobePreferences& Instance();

    // Zeroes the numbers, then reads them from the file at `path` (the save folder's file, as
    // GlobeViewHost::MakeSavePath names it). TRUE when the file could be opened; a short file leaves
    // the rest 0; an empty path reads nothing.
    bool Read(const std::string& path);
    // Writes the whole record to the file at `path` through a temporary file, so a reader never sees
    // half a record. FALSE on any failure and for an empty path. A file that holds the record
    // already is left alone; the first Write after a Read that found the record whole in the file
    // does not read it again.
    bool Write(const std::string& path) const;

    std::array<uint8_t, kFileSize> ToBytes() const;
    // Fields beyond `size` become 0.
    void FromBytes(const uint8_t* data, size_t size);

private:
    // The file the last Read found whole, and what it held, until the next Write.
    mutable std::string knownPath_;
    mutable std::array<uint8_t, kFileSize> knownBytes_{};
    void Remember(const std::string& path, const std::array<uint8_t, kFileSize>& bytes) const;
};
