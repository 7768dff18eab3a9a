// pgdump: prints the parse tree of a PG text as the reader sees it, or the parse error and its row.
#include "pgformat/pg_format.h"

#include "cli/cli.h"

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
    const cli::Tool tool{"pgdump", "pgdump [-p] FILE   (FILE may be - for standard input; -p: a parameter-only text)"};
    if (cli::HandleStandardOptions(tool, argc, argv))
        return 0;
    bool paramText = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-p")
            paramText = true;
        else if (cli::IsOption(a))
            cli::BadUsage(tool, "unknown option " + a);
        else if (!path.empty())
            cli::BadUsage(tool, "one file at a time");
        else
            path = a;
    }
    if (path.empty())
        cli::BadUsage(tool, "");
    auto bytes = cli::ReadFile(tool, path);
    if (!bytes)
        return 1;
    std::string text(bytes->begin(), bytes->end());
    if (paramText) {
        std::vector<PGParam> params;
        if (ReadPGParamText(params, text.c_str()) != 0)
            return cli::Fail(tool, path, "not a parameter text");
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
        return cli::Fail(tool, path, "row " + std::to_string(error->row) + ": " + error->message);
    }
    for (const PGObject& object : objects)
        Dump(object, 0);
    return 0;
}
