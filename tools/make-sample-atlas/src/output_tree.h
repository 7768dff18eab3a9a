// A tree of files made in a temporary folder beside its destination and put in place whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

class OutputTree {
public:
    // A fresh temporary folder in the destination's parent (made when missing); null with a reason
    // when it cannot be made.
    static std::unique_ptr<OutputTree> Begin(const std::string& destination, std::string* error);
    ~OutputTree(); // removes the temporary folder unless it was committed

    OutputTree(const OutputTree&) = delete;
    OutputTree& operator=(const OutputTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(std::string_view relative) const;

    // Writes a file under the root ('/'-separated relative path), making its folders.
    bool Write(std::string_view relative, const void* data, size_t size);
    bool Write(std::string_view relative, std::string_view text) { return Write(relative, text.data(), text.size()); }
    bool Write(std::string_view relative, const std::vector<uint8_t>& bytes)
    {
        return Write(relative, bytes.data(), bytes.size());
    }

    // Replaces the destination by the tree: the old destination is moved aside first and removed
    // after the new tree is in place, or put back when that fails.
    bool Commit(std::string* error);

    // Regular files and their total size under a folder.
    static void Count(const std::string& folder, size_t& files, uint64_t& bytes);

private:
    OutputTree(std::string destination, std::string root) : destination_(std::move(destination)), root_(std::move(root))
    {}
    std::string destination_;
    std::string root_;
    bool committed_ = false;
};

} // namespace sample
