/*
 * Parses the text into PGTree's flat arrays. Blocks go in document order, each with its name
 * offset and the index of its first parameter, plus one byte per block holding its depth - 1. Each
 * parameter keeps its name, and a string value, as offsets from the start of the text. TreeSink
 * fills the arrays as the shared grammar calls it, and End(i) finds where block i's descendants
 * stop from the depths alone.
 */
#include "pgformat/pg_tree.h"

#include "pg_grammar.h"

#include <cstdint>

static_assert(kMaxPGDepth <= 256, "a block's depth - 1 is kept in a byte");

namespace {

class TreeSink {
public:
    TreeSink(const char* base, PGTree::Chunks<PGTree::Block>& blocks, PGTree::Chunks<uint8_t>& depths,
             PGTree::Chunks<PGTree::Param>& params)
        : base_(base), blocks_(blocks), depths_(depths), params_(params)
    {}

    void Begin(std::string_view name)
    {
        PGTree::Block& b = blocks_.Append();
        b.name = Offset(name);
        b.firstParam = static_cast<uint32_t>(params_.size);
        depths_.Append() = static_cast<uint8_t>(open_++);
    }

    void Param(std::string_view name, const PGToken& value)
    {
        PGTree::Param& p = params_.Append();
        p.name = Offset(name);
        p.textSize = 0;
        switch (value.kind) {
        case PGTokInt:
            p.type = PGParam::Integer;
            p.intValue = value.intValue;
            break;
        case PGTokReal:
            p.type = PGParam::Real;
            p.floatValue = value.floatValue;
            break;
        default:
            p.type = PGParam::String;
            p.text = Offset(value.text);
            p.textSize = static_cast<uint32_t>(value.text.size());
            break;
        }
    }

    // Sizes are marked only when every block is closed, so after an error Parse cuts the arrays
    // back to the last complete top-level block.
    void End()
    {
        if (--open_ == 0) {
            keptBlocks = blocks_.size;
            keptParams = params_.size;
        }
    }

    size_t keptBlocks = 0;
    size_t keptParams = 0;

private:
    uint32_t Offset(std::string_view slice) const { return static_cast<uint32_t>(slice.data() - base_); }

    const char* base_;
    PGTree::Chunks<PGTree::Block>& blocks_;
    PGTree::Chunks<uint8_t>& depths_;
    PGTree::Chunks<PGTree::Param>& params_;
    int open_ = 0; // the grammar keeps this below kMaxPGDepth
};

} // namespace

void PGTree::Parse(std::string_view text)
{
    blocks_ = {};
    depths_ = {};
    params_ = {};
    text_ = text;
    // Offsets are 32-bit, so texts of UINT32_MAX bytes or more are rejected; the arrays are
    // already empty by then.
    if (text.size() >= UINT32_MAX)
        throw exception_readPG(1, "Text too large");
    PGReader reader(text);
    TreeSink sink(text.data(), blocks_, depths_, params_);
    try {
        pggrammar::Grammar<TreeSink>(reader, sink).Document();
    } catch (...) {
        blocks_.size = sink.keptBlocks;
        depths_.size = sink.keptBlocks;
        params_.size = sink.keptParams;
        throw;
    }
}

// Only a name's start is stored, so its length is found again from the text.
std::string_view PGTree::IdentAt(uint32_t offset) const
{
    const char* start = text_.data() + offset;
    return std::string_view(start, static_cast<size_t>(pgchar::IdentEnd(start, text_.data() + text_.size()) - start));
}

// A block's descendants follow it with greater depths; e.g. depths 0,1,2,1,0 give End(0) = 4 and
// End(1) = 3.
size_t PGTree::End(size_t i) const
{
    uint8_t depth = depths_[i];
    size_t j = i + 1;
    while (j < blocks_.size && depths_[j] > depth)
        ++j;
    return j;
}
