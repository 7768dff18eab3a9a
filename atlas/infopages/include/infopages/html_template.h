// Fills an HTML template by replacing placeholder names with values.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct HtmlTemplatePair {
    std::string name;
    std::string value;
};

// A filled page: a NUL-terminated block from the process heap.
struct HtmlBlockFree {
    void operator()(char* block) const;
};
using HtmlBlock = std::unique_ptr<char, HtmlBlockFree>;

class CHtmlTemplate {
public:
    // Later pairs are searched for in what earlier pairs put in, so a small template can grow
    // without bound; a page that would pass this size is not made.
    static constexpr size_t kMaxPageSize = size_t{16} << 20;

    enum class Replaced { Done, NoMemory, TooLarge };
    // How values go in: as they are, or escaped for the place of each occurrence in the page as it
    // stands when the pair is applied (values from data files and users are data, never markup).
    enum class Values { AsWritten, EscapedForPlace };

    explicit CHtmlTemplate(std::string path) : path_(std::move(path)) {}

    // Reads the template through the path mapper and applies the pairs in order. A template that
    // cannot be read, or a page that would pass kMaxPageSize, gives the failure page naming the
    // path (escaped as text); null only when memory ran out.
    HtmlBlock Fill(const HtmlTemplatePair* pairs, int count, Values values = Values::AsWritten) const;
    // The same over a template already in memory; null when memory ran out or the page would pass
    // kMaxPageSize.
    static HtmlBlock FillText(std::string_view templateText, const HtmlTemplatePair* pairs, int count,
                              Values values = Values::AsWritten);

    // Replaces every occurrence of `name` in `block` by `value`; the block gets a new address.
    // On NoMemory or TooLarge (the result would pass kMaxPageSize) the block is freed.
    static Replaced ReplaceAll(HtmlBlock& block, std::string_view name, std::string_view value,
                               Values values = Values::AsWritten);
    // Offsets of the occurrences of `name` in `text`, ascending. Occurrences do not overlap: the
    // search goes on behind each match. Names shorter than two characters match nothing.
    static size_t FindAll(std::string_view text, std::string_view name, std::vector<size_t>& offsets);

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
