// pgdump: prints the parse tree of a PG text as the reader sees it, or the parse error and its row.
#include "pgformat/pg_format.h"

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
    std::string text(bytes->begin(), bytes->end());
    if (paramText) {
        std::vector<PGParam> params;
        if (ReadPGParamText(params, text.c_str()) != 0) {
            std::printf("parse error\n");
            return 1;
        }
        PGObject holder;
        holder.name = "(parameters)";
        holder.params = params;
        Dump(holder, 0);
        return 0;
    }
    std::vector<PGObject> objects;
    try {
        ReadPG(text.c_str(), objects);
    } catch (exception_readPG* error) {
        std::unique_ptr<exception_readPG> owned(error);
        std::printf("row %d: %s\n", error->row, error->message.c_str());
        return 1;
    }
    for (const PGObject& object : objects)
        Dump(object, 0);
    return 0;
}
