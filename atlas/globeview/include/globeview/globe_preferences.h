// The process-wide preferences record: shading, graticule and layer-set switches, kept in a
// 136-byte file in the user's save folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class GlobePreferences {
public:
    static constexpr size_t kFileSize = 136;

    std::string saveFolder; // ends in a backslash; set once at start-up
    int32_t shadow = 0;
    int32_t grid = 0;
    int32_t layerSetOn[32] = {};

    // The one record of the process, kept in the current globe view context.
    static GlobePreferences& Instance();

    // Zeroes the numbers, then reads them from the save folder's file of that name (only its last
    // path element counts). TRUE when the file could be opened; a short file leaves the rest 0.
    bool Read(const std::string& fileName);
    // Writes the whole record to the save folder's file of that name (last path element), through a
    // temporary file, so a reader never sees half a record. FALSE on any failure.
    bool Write(const std::string& fileName) const;

    std::array<uint8_t, kFileSize> ToBytes() const;
    // Fields beyond `size` become 0.
    void FromBytes(const uint8_t* data, size_t size);

private:
    std::string PathOf(const std::string& fileName) const;
};
