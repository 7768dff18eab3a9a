#include "pgformat/pg_tree.h"

#include "pg_scanner.h"

#include <cstdint>

namespace {

class TreeSink {
public:
    TreeSink(PGTree::Chunks<PGTree::Block>& blocks, PGTree::Chunks<PGTree::Param>& params)
        : blocks_(blocks), params_(params)
    {
    }

    void Begin(std::string_view name)
    {
        open_.push_back(static_cast<uint32_t>(blocks_.size));
        PGTree::Block& b = blocks_.Append();
        b.name = name.data();
        b.nameSize = static_cast<uint32_t>(name.size());
        b.firstParam = static_cast<uint32_t>(params_.size);
        b.paramCount = 0;
        b.end = 0;
    }

    void Param(std::string_view name, const pgscan::Token& value)
    {
        PGTree::Param& p = params_.Append();
        p.name = name.data();
        p.nameSize = static_cast<uint32_t>(name.size());
        p.text = nullptr;
        p.textSize = 0;
        p.intValue = 0;
        switch (value.kind) {
        case pgscan::Int:
            p.type = PGParam::Integer;
            p.intValue = value.intValue;
            break;
        case pgscan::Real:
            p.type = PGParam::Real;
            p.floatValue = value.floatValue;
            break;
        default:
            p.type = PGParam::String;
            p.text = value.text.data();
            p.textSize = static_cast<uint32_t>(value.text.size());
            break;
        }
        ++blocks_[open_.back()].paramCount;
    }

    void End()
    {
        blocks_[open_.back()].end = static_cast<uint32_t>(blocks_.size);
        open_.pop_back();
        if (open_.empty()) {
            keptBlocks = blocks_.size;
            keptParams = params_.size;
        }
    }

    size_t keptBlocks = 0;
    size_t keptParams = 0;

private:
    PGTree::Chunks<PGTree::Block>& blocks_;
    PGTree::Chunks<PGTree::Param>& params_;
    std::vector<uint32_t> open_;
};

} // namespace

void PGTree::Parse(std::string_view text)
{
    if (text.size() >= UINT32_MAX)
        throw new exception_readPG(1, "Text too large");
    pgscan::Scanner scanner(text);
    TreeSink sink(blocks_, params_);
    sink.keptBlocks = blocks_.size;
    sink.keptParams = params_.size;
    try {
        pgscan::Grammar<TreeSink>(scanner, sink).Document();
    } catch (...) {
        blocks_.size = sink.keptBlocks;
        params_.size = sink.keptParams;
        throw;
    }
}
