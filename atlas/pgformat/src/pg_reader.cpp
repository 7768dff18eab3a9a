/*
 * Reads the text format into a PGObject tree: the shared block grammar drives an ObjectSink, which
 * gathers each block's name, parameters and children and appends finished top-level blocks to the
 * caller's vector. The vector is appended to, not cleared, and when the grammar throws, the blocks
 * still open go with the sink.
 */
#include "pgformat/pg_format.h"

#include "pg_grammar.h"

#include <string>
#include <vector>

namespace {

// Builds the object tree. Open blocks wait on a stack and join their parent (or the caller's list)
// only when complete, so an error leaves exactly the blocks completed before it.
class ObjectSink {
public:
    explicit ObjectSink(std::vector<PGObject>& objects) : objects_(objects) {}

    void Begin(std::string_view name)
    {
        open_.emplace_back();
        open_.back().name.assign(name.data(), name.size());
    }

    void Param(std::string_view name, const PGToken& value)
    {
        PGParam& param = open_.back().params.emplace_back();
        param.name.assign(name.data(), name.size());
        switch (value.kind) {
        case PGTokInt:
            param.type = PGParam::Integer;
            param.intValue = value.intValue;
            break;
        case PGTokReal:
            param.type = PGParam::Real;
            param.floatValue = value.floatValue;
            break;
        // Identifiers and strings both land here, as the grammar passes no other value kinds; an
        // identifier value such as TRUE is kept as the string "TRUE".
        default:
            param.type = PGParam::String;
            param.strValue.assign(value.text.data(), value.text.size());
            break;
        }
    }

    void End()
    {
        PGObject& done = open_.back();
        // The finished block's parent is the one just below it on the open stack.
        if (open_.size() == 1)
            objects_.push_back(std::move(done));
        else
            open_[open_.size() - 2].children.push_back(std::move(done));
        open_.pop_back();
    }

private:
    std::vector<PGObject>& objects_;
    std::vector<PGObject> open_;
};

} // namespace

void ReadPG(std::string_view text, std::vector<PGObject>& objects)
{
    PGReader reader(text);
    ObjectSink sink(objects);
    pggrammar::Grammar<ObjectSink>(reader, sink).Document();
}

// A null pointer is read as the empty text, which yields no blocks.
void ReadPG(const char* text, std::vector<PGObject>& objects) { ReadPG(std::string_view(text ? text : ""), objects); }
