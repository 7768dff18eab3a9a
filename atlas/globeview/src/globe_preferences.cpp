// The preferences record and its 136-byte file.
#include "globeview/globe_preferences.h"

#include "globeview/diagnostics.h"
#include "globeview/globe_view_context.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>

GlobePreferences& GlobePreferences::Instance() { return TheGlobeViewContext().preferences; }

std::array<uint8_t, GlobePreferences::kFileSize> GlobePreferences::ToBytes() const
{
    std::array<uint8_t, kFileSize> bytes{};
    auto put = [&bytes](size_t offset, int32_t value) {
        uint32_t v = uint32_t(value);
        for (int i = 0; i < 4; ++i)
            bytes[offset + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(0, shadow);
    put(4, grid);
    for (size_t i = 0; i < 32; ++i)
        put(8 + 4 * i, layerSetOn[i]);
    return bytes;
}

void GlobePreferences::FromBytes(const uint8_t* data, size_t size)
{
    auto get = [data, size](size_t offset) -> int32_t {
        if (offset + 4 > size)
            return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(data[offset + size_t(i)]) << (8 * i);
        return int32_t(v);
    };
    shadow = get(0);
    grid = get(4);
    for (size_t i = 0; i < 32; ++i)
        layerSetOn[i] = get(8 + 4 * i);
}

void GlobePreferences::Remember(const std::string& path, const std::array<uint8_t, kFileSize>& bytes) const
{
    knownPath_ = path;
    knownBytes_ = bytes;
}

bool GlobePreferences::Read(const std::string& path)
{
    FromBytes(nullptr, 0);
    knownPath_.clear();
    if (path.empty())
        return false;
    std::FILE* file = files::Open(path, "rb");
    if (!file)
        return false;
    // One byte past the record tells a file of exactly one record from a longer one.
    uint8_t bytes[kFileSize + 1];
    size_t got = std::fread(bytes, 1, sizeof bytes, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        globeview::ReportProblem(path, "the preferences file cannot be read");
        return false;
    }
    FromBytes(bytes, std::min(got, kFileSize));
    if (got == kFileSize)
        Remember(path, ToBytes());
    return true;
}

bool GlobePreferences::Write(const std::string& path) const
{
    if (path.empty())
        return false;
    auto bytes = ToBytes();
    // Every level change stores the preferences; a file that already holds them is left alone
    // rather than rewritten and flushed to disk again. What this record has just read from the
    // file needs no second reading (a globe's load reads the file and then stores the switches).
    const bool justRead = path == knownPath_ && bytes == knownBytes_;
    knownPath_.clear();
    if (justRead)
        return true;
    auto stored = files::ReadAll(path, kFileSize + 1);
    if (stored && stored->size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), stored->begin()))
        return true;
    return files::WriteAll(path, bytes.data(), bytes.size());
}
