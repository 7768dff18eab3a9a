// Temporary output trees, renamed into place when complete.
#include "output_tree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace sample {

namespace fs = std::filesystem;

std::unique_ptr<OutputTree> OutputTree::Begin(const std::string& destination, std::string* error)
{
    // A trailing separator leaves an empty file name, so "out/" is trimmed to "out".
    fs::path target = fs::absolute(fs::path(destination)).lexically_normal();
    if (target.has_filename() == false)
        target = target.parent_path();
    std::error_code ec;
    // Errors are ignored here because mkdtemp fails anyway when the parent cannot be made.
    fs::create_directories(target.parent_path(), ec);
    // For destination /a/atlas the pattern is /a/.atlas.partial-XXXXXX. mkdtemp replaces the X's
    // in place, so pattern then holds the real folder name.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        if (error)
            *error = "cannot make a temporary folder beside " + target.string();
        return nullptr;
    }
    return std::unique_ptr<OutputTree>(new OutputTree(target.string(), pattern));
}

OutputTree::~OutputTree()
{
    if (!committed_) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

std::string OutputTree::Path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

// Folder errors are ignored, since a failure to open shows in the stream. The state is read after
// close so that a failed flush also counts as failure.
bool OutputTree::Write(std::string_view relative, const void* data, size_t size)
{
    const fs::path path = Path(relative);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    out.close();
    return bool(out);
}

bool OutputTree::Commit(std::string* error)
{
    std::error_code ec;
    // The aside name sits beside the temporary folder, in the destination's parent, so both
    // renames stay on one file system.
    const std::string aside = root_ + ".old";
    const bool hadOld = fs::exists(destination_, ec);
    if (hadOld) {
        fs::rename(destination_, aside, ec);
        if (ec) {
            if (error)
                *error = "cannot move " + destination_ + " aside: " + ec.message();
            return false;
        }
    }
    fs::rename(root_, destination_, ec);
    if (ec) {
        if (error)
            *error = "cannot rename the new tree to " + destination_ + ": " + ec.message();
        // If putting the old tree back fails too, that failure is not reported.
        if (hadOld) {
            std::error_code back;
            fs::rename(aside, destination_, back);
        }
        return false;
    }
    // Setting this before cleanup stops the destructor from removing the tree, which by now is at
    // the destination; a failure to remove the old tree still returns true.
    committed_ = true;
    if (hadOld)
        fs::remove_all(aside, ec);
    return true;
}

// A missing folder, or any iteration error, stops the walk quietly, so the counts cover only what
// was reached, and 0 and 0 when nothing was.
void OutputTree::Count(const std::string& folder, size_t& files, uint64_t& bytes)
{
    files = 0;
    bytes = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file()) {
            ++files;
            bytes += it->file_size();
        }
    }
}

} // namespace sample
