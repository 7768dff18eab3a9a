// A compact read-only parse of a PG text for tools that walk large files: blocks and parameters in
// chunked arrays, names and string values as slices of the text, which must outlive the tree.
// Same grammar, values, messages and rows as ReadPG.
#pragma once

#include "pgformat/pg_format.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class PGTree {
public:
    // Blocks are stored in text order, each followed by its descendants; `end` is the index past
    // its last descendant, so its children are i+1, then each child's `end`, up to its own `end`.
    struct Block {
        const char* name;
        uint32_t nameSize;
        uint32_t firstParam;
        uint32_t paramCount;
        uint32_t end;
    };
    struct Param {
        const char* name;
        const char* text; // string value
        uint32_t nameSize;
        uint32_t textSize;
        int32_t type; // PGParam::Type
        union {
            int32_t intValue;
            float floatValue;
        };
    };

    // Throws exception_readPG* like ReadPG; the blocks completed before the error stay in the tree.
    // Texts of 4 GB or more are refused ("Text too large", row 1).
    void Parse(std::string_view text);

    size_t BlockCount() const { return blocks_.size; }
    const Block& GetBlock(size_t i) const { return blocks_[i]; }
    const Param& GetParam(size_t i) const { return params_[i]; }
    static std::string_view Name(const Block& b) { return {b.name, b.nameSize}; }
    static std::string_view Name(const Param& p) { return {p.name, p.nameSize}; }
    static std::string_view Text(const Param& p) { return {p.text, p.textSize}; }

    // Fixed-size chunks, so growing never copies nor holds two generations at once.
    template <class T>
    struct Chunks {
        static constexpr size_t kShift = 12;
        static constexpr size_t kSize = size_t(1) << kShift;
        std::vector<std::unique_ptr<T[]>> chunks;
        size_t size = 0;
        T& operator[](size_t i) { return chunks[i >> kShift][i & (kSize - 1)]; }
        const T& operator[](size_t i) const { return chunks[i >> kShift][i & (kSize - 1)]; }
        T& Append()
        {
            if ((size >> kShift) == chunks.size())
                chunks.push_back(std::unique_ptr<T[]>(new T[kSize])); // filled as appended
            return (*this)[size++];
        }
    };

private:
    Chunks<Block> blocks_;
    Chunks<Param> params_;
};
