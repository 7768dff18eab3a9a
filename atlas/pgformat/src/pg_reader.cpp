#include "pgformat/pg_format.h"

#include "pg_grammar.h"

#include <string>
#include <vector>

namespace {

// Builds the object tree. Parameters and finished children of the open blocks wait on two stacks
// and move into vectors of their exact size when their block ends, so each vector of the tree is
// allocated once, without growth copies or spare capacity (the tree is several times the text). A
// block joins its parent, or the caller's list, only when complete, so an error leaves exactly the
// blocks completed before it.
class ObjectSink {
public:
    explicit ObjectSink(std::vector<PGObject>& objects) : objects_(objects) {}

    void Begin(std::string_view name)
    {
        open_.push_back({std::string(name), params_.size(), done_.size()});
    }

    void Param(std::string_view name, const PGToken& value)
    {
        PGParam& param = params_.emplace_back();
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
        default:
            param.type = PGParam::String;
            param.strValue.assign(value.text.data(), value.text.size());
            break;
        }
    }

    void End()
    {
        Open& open = open_.back();
        PGObject done;
        done.name = std::move(open.name);
        MoveTail(params_, open.firstParam, done.params);
        MoveTail(done_, open.firstChild, done.children);
        open_.pop_back();
        if (open_.empty())
            objects_.push_back(std::move(done));
        else
            done_.push_back(std::move(done));
    }

private:
    struct Open {
        std::string name;
        size_t firstParam;
        size_t firstChild;
    };

    template <class T>
    static void MoveTail(std::vector<T>& stack, size_t from, std::vector<T>& to)
    {
        if (from == stack.size())
            return;
        to.reserve(stack.size() - from);
        for (size_t k = from; k < stack.size(); ++k)
            to.push_back(std::move(stack[k]));
        stack.resize(from);
    }

    std::vector<PGObject>& objects_;
    std::vector<Open> open_;
    std::vector<PGParam> params_;
    std::vector<PGObject> done_;
};

} // namespace

void ReadPG(std::string_view text, std::vector<PGObject>& objects)
{
    PGReader reader(text);
    ObjectSink sink(objects);
    pggrammar::Grammar<ObjectSink>(reader, sink).Document();
}

void ReadPG(const char* text, std::vector<PGObject>& objects)
{
    ReadPG(std::string_view(text ? text : ""), objects);
}
