// pgdump: prints the parse tree of a PG text as the reader sees it, or the parse error and its row.
#include "pgformat/pg_format.h"
#include "pgformat/pg_tree.h"

#include "platform/files.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

void Dump(const PGObject& object, int depth)
{
    std::printf("%*sblock %s\n", depth * 2, "", object.name.c_str());
    for (const PGParam& p : object.params) {
        switch (p.type) {
        case PGParam::String: std::printf("%*s  %s = string \"%s\"\n", depth * 2, "", p.name.c_str(), p.strValue.c_str()); break;
        case PGParam::Integer: std::printf("%*s  %s = int %d\n", depth * 2, "", p.name.c_str(), p.intValue); break;
        case PGParam::Real: std::printf("%*s  %s = real %.9g\n", depth * 2, "", p.name.c_str(), static_cast<double>(p.floatValue)); break;
        default: std::printf("%*s  %s = (unset)\n", depth * 2, "", p.name.c_str()); break;
        }
    }
    for (const PGObject& child : object.children)
        Dump(child, depth + 1);
}

// The same lines from the compact tree, which points into the file's bytes instead of copying them.
void DumpTree(const PGTree& tree, size_t i, int depth)
{
    const PGTree::Block& b = tree.GetBlock(i);
    int indent = depth * 2;
    std::printf("%*sblock %.*s\n", indent, "", static_cast<int>(b.nameSize), b.name);
    for (uint32_t k = 0; k < b.paramCount; ++k) {
        const PGTree::Param& p = tree.GetParam(b.firstParam + k);
        int n = static_cast<int>(p.nameSize);
        switch (p.type) {
        case PGParam::String:
            std::printf("%*s  %.*s = string \"%.*s\"\n", indent, "", n, p.name, static_cast<int>(p.textSize), p.text);
            break;
        case PGParam::Integer: std::printf("%*s  %.*s = int %d\n", indent, "", n, p.name, p.intValue); break;
        default:
            std::printf("%*s  %.*s = real %.9g\n", indent, "", n, p.name, static_cast<double>(p.floatValue));
            break;
        }
    }
    for (size_t child = i + 1; child < b.end; child = tree.GetBlock(child).end)
        DumpTree(tree, child, depth + 1);
}

} // namespace

int main(int argc, char** argv)
{
    bool paramText = argc == 3 && std::string(argv[1]) == "-p";
    if (argc != 2 && !paramText) {
        std::fprintf(stderr, "usage: pgdump [-p] file   (-p: a parameter-only text)\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    auto bytes = files::ReadAll(path);
    if (!bytes) {
        std::fprintf(stderr, "pgdump: cannot read %s\n", path);
        return 1;
    }
    // Read as a C string, so the text ends at its first NUL byte.
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    text = text.substr(0, text.find('\0'));
    if (paramText) {
        std::vector<PGParam> params;
        if (ReadPGParamText(params, text) != 0) {
            std::printf("parse error\n");
            return 1;
        }
        PGObject holder;
        holder.name = "(parameters)";
        holder.params = params;
        Dump(holder, 0);
        return 0;
    }
    PGTree tree;
    try {
        tree.Parse(text);
    } catch (exception_readPG* error) {
        std::unique_ptr<exception_readPG> owned(error);
        std::printf("row %d: %s\n", error->row, error->message.c_str());
        return 1;
    }
    for (size_t i = 0; i < tree.BlockCount(); i = tree.GetBlock(i).end)
        DumpTree(tree, i, 0);
    return 0;
}
