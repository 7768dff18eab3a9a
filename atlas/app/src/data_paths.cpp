// Data path resolution: the hard disk first, then the CD, else the name as it stands.
#include "atlas/data_paths.h"

#include "atlas/atlas_context.h"
#include "globeview/globe_project.h"
#include "platform/ansi.h"
#include "platform/files.h"

namespace {

// What follows the first occurrence of `prefix` in `upper`, or false when it does not occur.
bool StripPrefix(const std::string& upper, const std::string& prefix, std::string& rest)
{
    if (prefix.empty())
        return false;
    size_t at = upper.find(prefix);
    if (at == std::string::npos)
        return false;
    rest = upper.substr(at + prefix.size());
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && ansi::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

std::string DataPaths::ResolvePath(std::string_view path) const
{
    std::string upper = ansi::ToUpper(path);
    if (upper.empty())
        return {};
    std::string rest;
    if (!StripPrefix(upper, HdPath, rest) && !StripPrefix(upper, UrlPath, rest) && !StripPrefix(upper, CdPath, rest))
        rest = upper;
    if (!rest.empty() && rest[0] == '\\')
        rest.erase(0, 1);
    if (FileExists(HdPath + rest))
        return HdPath + rest;
    if (FileExists(CdPath + rest))
        return CdPath + rest;
    return rest;
}

void DataPaths::MakeSavePath(std::string& path) const
{
    // Only a file name of the save folder itself: whatever a project file puts before it, a
    // folder, a drive or "..", never leads out of that folder.
    std::string name = LastPathElement(path);
    path = name.empty() ? std::string() : SaveFolder + name;
}

const DataPaths& CurrentDataPaths()
{
    static const DataPaths kDefaults;
    const DataPaths* current = TheAtlasContext().currentDataPaths;
    return current ? *current : kDefaults;
}

void SetCurrentDataPaths(const DataPaths* paths) { TheAtlasContext().currentDataPaths = paths; }

BOOL FileExists(std::string_view path)
{
    std::string name(path);
    HFILE file = _lopen(name.c_str(), OF_READ | OF_SHARE_DENY_NONE);
    if (file == HFILE_ERROR)
        return FALSE;
    _lclose(file);
    return TRUE;
}

bool IsAbsoluteOrUrl(std::string_view text)
{
    if (StartsWithNoCase(text, "file://") || StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://"))
        return true;
    // As the C runtime splits a path: a drive is a letter-and-colon start, the folder runs to the
    // last separator.
    bool hasDrive = text.size() >= 2 && text[1] == ':';
    std::string_view rest = hasDrive ? text.substr(2) : text;
    size_t lastSeparator = rest.find_last_of("\\/");
    bool hasFolder = lastSeparator != std::string_view::npos;
    return hasDrive && hasFolder;
}

std::string ResolveHtmlPath(const DataPaths& paths, std::string_view text)
{
    if (IsAbsoluteOrUrl(text))
        return std::string(text);
    return paths.ResolvePath("HTML\\" + std::string(text));
}

std::string ResolveHtmlPath(std::string_view text) { return ResolveHtmlPath(CurrentDataPaths(), text); }
