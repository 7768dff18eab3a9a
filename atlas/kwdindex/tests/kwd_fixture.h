// Helpers shared by the keyword index tests.
#pragma once

#include "kwdindex/keyword_index.h"
#include "kwdwriter/kwd_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// A memory source that counts page reads and can fail chosen reads or seeks.
class CountingSource : public PageSource {
public:
    explicit CountingSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool Seek(uint64_t offset) override
    {
        if (failSeeks.count(offset / 4096))
            return false;
        if (offset > bytes_.size())
            return false;
        position_ = offset;
        return true;
    }
    uint32_t Read(void* buffer, uint32_t count) override
    {
        uint64_t page = position_ / 4096;
        ++reads[page];
        auto fail = shortReads.find(page);
        if (fail != shortReads.end() && fail->second > 0) {
            --fail->second;
            return count / 2;
        }
        uint64_t n = std::min<uint64_t>(count, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return static_cast<uint32_t>(n);
    }

    std::map<uint64_t, int> reads;      // file page -> reads
    std::map<uint64_t, int> shortReads; // file page -> reads still to cut short
    std::map<uint64_t, int> failSeeks;  // file page -> seeks fail

private:
    std::vector<uint8_t> bytes_;
    uint64_t position_ = 0;
};

inline std::vector<uint8_t> BuildIndexBytes(const std::vector<kwdwriter::Entry>& entries)
{
    std::vector<uint8_t> bytes;
    std::string why;
    EXPECT_TRUE(kwdwriter::BuildIndex(entries, bytes, &why)) << why;
    return bytes;
}

inline std::string TextAt(KWDIndexQuery& q, int i)
{
    char buffer[4200];
    int n = q.GetText(buffer, sizeof buffer, i);
    return std::string(buffer, static_cast<size_t>(n));
}
