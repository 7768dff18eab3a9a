// A compact read-only parse of a PG text for tools that walk large files: blocks and parameters in
// chunked arrays of fixed-size records that keep offsets into the text instead of copies of it, so
// the text must outlive the tree. Same grammar, values, messages and rows as ReadPG.
#pragma once

#include "pgformat/pg_format.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class PGTree {
public:
    // Blocks are stored in text order, each followed by its descendants, with their depth (1 for a
    // top-level block) beside them: a block's children are i+1, then each child's End, up to its
    // own End. A block's parameters are firstParam .. firstParam + ParamCount(i) - 1.
    struct Block {
        uint32_t name; // offset of the name in the text; a name is an identifier, so it ends where one does
        uint32_t firstParam;
    };
    struct Param {
        uint32_t name; // as for blocks
        uint32_t textSize;
        union {
            int32_t intValue;
            float floatValue;
            uint32_t text; // offset of a string value in the text
        };
        PGParam::Type type;
    };

    // Reads one text, replacing what the tree held. Throws exception_readPG like ReadPG; the blocks
    // completed before the error stay in the tree. Texts of 4 GB or more are refused ("Text too
    // large", row 1).
    void Parse(std::string_view text);

    size_t BlockCount() const { return blocks_.size; }
    const Block& GetBlock(size_t i) const { return blocks_[i]; }
    int Depth(size_t i) const { return depths_[i] + 1; }
    // The index past block i's last descendant (found by walking them).
    size_t End(size_t i) const;
    size_t ParamCount(size_t i) const
    {
        size_t next = i + 1 < blocks_.size ? blocks_[i + 1].firstParam : params_.size;
        return next - blocks_[i].firstParam;
    }
    const Param& GetParam(size_t i) const { return params_[i]; }
    std::string_view Name(const Block& b) const { return IdentAt(b.name); }
    std::string_view Name(const Param& p) const { return IdentAt(p.name); }
    // The string value of a parameter of type PGParam::String.
    std::string_view Text(const Param& p) const { return text_.substr(p.text, p.textSize); }

    // Fixed-size chunks, so growing never copies nor holds two generations at once.
    template <class T> struct Chunks {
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
    std::string_view IdentAt(uint32_t offset) const;

    std::string_view text_;
    Chunks<Block> blocks_;
    Chunks<uint8_t> depths_; // depth - 1, below kMaxPGDepth
    Chunks<Param> params_;
};
