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

void HtmlBlockFree::operator()(char* block) const { HeapFree(GetProcessHeap(), 0, block); }

size_t CHtmlTemplate::FindAll(std::string_view text, std::string_view name, std::vector<size_t>& offsets)
{
    offsets.clear();
    if (name.size() < 2 || name.size() > text.size())
        return 0;
    size_t last = text.size() - name.size();
    for (size_t i = 0; i <= last;) {
        if (text[i] == name[0] && text[i + 1] == name[1] &&
            std::memcmp(text.data() + i + 2, name.data() + 2, name.size() - 2) == 0) {
            offsets.push_back(i);
            i += name.size();
        } else {
            ++i;
        }
    }
    return offsets.size();
}

CHtmlTemplate::Replaced CHtmlTemplate::ReplaceAll(HtmlBlock& block, std::string_view name, std::string_view value)
{
    if (!block)
        return Replaced::NoMemory;
    // Names and values are C texts: a NUL ends them, it does not end the page.
    name = name.substr(0, name.find('\0'));
    value = value.substr(0, value.find('\0'));
    std::string_view text(block.get());
    std::vector<size_t> offsets;
    try {
        if (FindAll(text, name, offsets) == 0)
            return Replaced::Done;
    } catch (const std::bad_alloc&) {
        block.reset();
        return Replaced::NoMemory;
    }
    // Each occurrence is at least as long as the name, so the kept text fits; the values are
    // checked against the room that is left before they are multiplied out.
    size_t kept = text.size() - offsets.size() * name.size();
    if (kept > kMaxPageSize || (!value.empty() && offsets.size() > (kMaxPageSize - kept) / value.size())) {
        block.reset();
        return Replaced::TooLarge;
    }
    size_t length = kept + offsets.size() * value.size();
    HtmlBlock result = NewBlock(length);
    if (!result) {
        block.reset();
        return Replaced::NoMemory;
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
    return Replaced::Done;
}

namespace {

// The page is a NUL-terminated text: a NUL in the template ends it.
std::string_view UpToNul(std::string_view text)
{
    size_t end = text.find('\0');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

HtmlBlock ApplyPairs(HtmlBlock block, const HtmlTemplatePair* pairs, int count, bool* tooLarge = nullptr)
{
    for (int k = 0; block && pairs && k < count; ++k) {
        CHtmlTemplate::Replaced done = CHtmlTemplate::ReplaceAll(block, pairs[k].name, pairs[k].value);
        if (done != CHtmlTemplate::Replaced::Done) {
            if (tooLarge)
                *tooLarge = done == CHtmlTemplate::Replaced::TooLarge;
            return nullptr;
        }
    }
    return block;
}

HtmlBlock FailurePage(const std::string& path)
{
    std::string page(kFailurePage);
    page.replace(page.find("%s"), 2, path);
    return CopyBlock(page);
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
    if (!block)
        return FailurePage(path_);
    bool tooLarge = false;
    HtmlBlock page = ApplyPairs(std::move(block), pairs, count, &tooLarge);
    if (tooLarge)
        return FailurePage(path_);
    return page;
}
