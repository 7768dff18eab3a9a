// The folders local documents may read below.
#include "platform/html_reach.h"

#include <cstdlib>
#include <memory>

namespace html {
namespace {

// Folders as the file system names them, without links or "..", each ending in '/'.
std::vector<std::string>& Folders()
{
    static std::vector<std::string> folders;
    return folders;
}

bool& Restricted()
{
    static bool restricted = false;
    return restricted;
}

std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

} // namespace

void SetLocalDocumentFolders(std::vector<std::string> nativeFolders)
{
    Folders().clear();
    Restricted() = !nativeFolders.empty();
    for (const std::string& folder : nativeFolders) {
        std::string real = RealPath(folder);
        if (real.empty())
            continue; // a folder that does not exist holds nothing to read
        if (real.back() != '/')
            real += '/';
        Folders().push_back(real);
    }
}

bool LocalDocumentMayRead(const std::string& nativePath)
{
    if (!Restricted())
        return true;
    std::string real = RealPath(nativePath);
    if (real.empty())
        return false;
    for (const std::string& folder : Folders())
        if (real.compare(0, folder.size(), folder) == 0)
            return true;
    return false;
}

} // namespace html
