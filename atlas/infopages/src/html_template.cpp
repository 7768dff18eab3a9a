#include "infopages/html_template.h"

#include "platform/files.h"
#include "platform/memory.h"

#include <cstring>

namespace {

HtmlBlock NewBlock(size_t length)
{
    char* block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, length + 1));
    if (block)
        block[length] = '\0';
    return HtmlBlock(block);
}

HtmlBlock CopyBlock(std::string_view text)
{
    HtmlBlock block = NewBlock(text.size());
    if (block && !text.empty())
        std::memcpy(block.get(), text.data(), text.size());
    return block;
}

constexpr std::string_view kFailurePage =
    "<HTML><BODY BGCOLOR = \"#FF5544\">Failed to read template file : %s</BODY></HTML>";

} // namespace

void HtmlBlockFree::operator()(char* block) const
{
    HeapFree(GetProcessHeap(), 0, block);
}

size_t CHtmlTemplate::FindAll(std::string_view text, std::string_view name, std::vector<size_t>& offsets)
{
    offsets.clear();
    if (name.size() < 2 || name.size() > text.size())
        return 0;
    size_t last = text.size() - name.size();
    for (size_t i = 0; i <= last;) {
        if (text[i] == name[0] && text[i + 1] == name[1]
            && std::memcmp(text.data() + i + 2, name.data() + 2, name.size() - 2) == 0) {
            offsets.push_back(i);
            i += name.size();
        } else {
            ++i;
        }
    }
    return offsets.size();
}

bool CHtmlTemplate::ReplaceAll(HtmlBlock& block, std::string_view name, std::string_view value)
{
    if (!block)
        return false;
    // Names and values are C texts: a NUL ends them, it does not end the page.
    name = name.substr(0, name.find('\0'));
    value = value.substr(0, value.find('\0'));
    std::string_view text(block.get());
    std::vector<size_t> offsets;
    try {
        if (FindAll(text, name, offsets) == 0)
            return true;
    } catch (const std::bad_alloc&) {
        block.reset();
        return false;
    }
    size_t length = text.size() - offsets.size() * name.size() + offsets.size() * value.size();
    HtmlBlock result = NewBlock(length);
    if (!result) {
        block.reset();
        return false;
    }
    char* out = result.get();
    size_t from = 0;
    for (size_t at : offsets) {
        std::memcpy(out, text.data() + from, at - from);
        out += at - from;
        if (!value.empty())
            std::memcpy(out, value.data(), value.size());
        out += value.size();
        from = at + name.size();
    }
    std::memcpy(out, text.data() + from, text.size() - from);
    block = std::move(result);
    return true;
}

namespace {

// The page is a NUL-terminated text: a NUL in the template ends it.
std::string_view UpToNul(std::string_view text)
{
    size_t end = text.find('\0');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

HtmlBlock ApplyPairs(HtmlBlock block, const HtmlTemplatePair* pairs, int count)
{
    for (int k = 0; block && pairs && k < count; ++k) {
        if (!CHtmlTemplate::ReplaceAll(block, pairs[k].name, pairs[k].value))
            return nullptr;
    }
    return block;
}

} // namespace

HtmlBlock CHtmlTemplate::FillText(std::string_view templateText, const HtmlTemplatePair* pairs, int count)
{
    return ApplyPairs(CopyBlock(UpToNul(templateText)), pairs, count);
}

HtmlBlock CHtmlTemplate::Fill(const HtmlTemplatePair* pairs, int count) const
{
    // A template that cannot be read, or not held in memory, gives the failure page.
    auto bytes = files::ReadAll(path_);
    HtmlBlock block;
    if (bytes)
        block = CopyBlock(UpToNul(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    if (!block) {
        std::string page(kFailurePage);
        page.replace(page.find("%s"), 2, path_);
        return CopyBlock(page);
    }
    return ApplyPairs(std::move(block), pairs, count);
}
