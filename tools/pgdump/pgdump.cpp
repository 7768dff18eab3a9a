// pgdump: prints the parse tree of a PG text as the reader sees it, or the parse error and its row.
#include "pgformat/pg_format.h"
#include "pgformat/pg_tree.h"

#include "cli/cli.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

void Dump(const PGObject& object, int depth)
{
    std::printf("%*sblock %s\n", depth * 2, "", object.name.c_str());
    for (const PGParam& p : object.params) {
        switch (p.type) {
        case PGParam::String:
            std::printf("%*s  %s = string \"%s\"\n", depth * 2, "", p.name.c_str(), p.strValue.c_str());
            break;
        case PGParam::Integer:
            std::printf("%*s  %s = int %d\n", depth * 2, "", p.name.c_str(), p.intValue);
            break;
        case PGParam::Real:
            std::printf("%*s  %s = real %.9g\n", depth * 2, "", p.name.c_str(), static_cast<double>(p.floatValue));
            break;
        default:
            std::printf("%*s  %s = (unset)\n", depth * 2, "", p.name.c_str());
            break;
        }
    }
    for (const PGObject& child : object.children)
        Dump(child, depth + 1);
}

// Slices of the file go out whole, however long (a printf precision is an int).
void Put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The same lines from the compact tree, which points into the file's bytes instead of copying them;
// its blocks are in text order with their depth, so they print in one loop.
void DumpBlock(const PGTree& tree, size_t i)
{
    const PGTree::Block& b = tree.GetBlock(i);
    int indent = (tree.Depth(i) - 1) * 2;
    std::printf("%*sblock ", indent, "");
    Put(tree.Name(b));
    Put("\n");
    for (size_t k = 0; k < tree.ParamCount(i); ++k) {
        const PGTree::Param& p = tree.GetParam(b.firstParam + k);
        std::printf("%*s  ", indent, "");
        Put(tree.Name(p));
        switch (p.type) {
        case PGParam::String:
            Put(" = string \"");
            Put(tree.Text(p));
            Put("\"\n");
            break;
        case PGParam::Integer:
            std::printf(" = int %d\n", p.intValue);
            break;
        default:
            std::printf(" = real %.9g\n", static_cast<double>(p.floatValue));
            break;
        }
    }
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
    // Read as a C string, so the text ends at its first NUL byte.
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    text = text.substr(0, text.find('\0'));
    if (paramText) {
        std::vector<PGParam> params;
        if (ReadPGParamText(params, text) != 0)
            return cli::Fail(tool, path, "not a parameter text");
        PGObject holder;
        holder.name = "(parameters)";
        holder.params = params;
        Dump(holder, 0);
        return 0;
    }
    PGTree tree;
    try {
        tree.Parse(text);
    } catch (const exception_readPG& error) {
        return cli::Fail(tool, path, "row " + std::to_string(error.row) + ": " + error.message);
    }
    for (size_t i = 0; i < tree.BlockCount(); ++i)
        DumpBlock(tree, i);
    return 0;
}
