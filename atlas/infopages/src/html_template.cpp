#include "infopages/html_template.h"

#include "infopages/html_escape.h"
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

CHtmlTemplate::Replaced CHtmlTemplate::ReplaceAll(HtmlBlock& block, std::string_view name, std::string_view value,
                                                   Values values)
{
    if (!block)
        return Replaced::NoMemory;
    // Names and values are C texts: a NUL ends them, it does not end the page.
    name = name.substr(0, name.find('\0'));
    value = value.substr(0, value.find('\0'));
    std::string_view text(block.get());
    std::vector<size_t> offsets;
    // The value each occurrence gets: escaped values differ by place, and a page has few places.
    std::vector<size_t> forms;
    std::vector<std::pair<HtmlPosition, std::string>> escaped;
    try {
        if (FindAll(text, name, offsets) == 0)
            return Replaced::Done;
        if (values == Values::EscapedForPlace) {
            HtmlPlaceScanner scanner(text);
            forms.reserve(offsets.size());
            for (size_t at : offsets) {
                HtmlPosition position = scanner.At(at);
                size_t k = 0;
                while (k < escaped.size() && !(escaped[k].first == position))
                    ++k;
                if (k == escaped.size())
                    escaped.emplace_back(position, EscapeForPlace(value, position));
                forms.push_back(k);
            }
        }
    } catch (const std::bad_alloc&) {
        block.reset();
        return Replaced::NoMemory;
    }
    auto valueAt = [&](size_t occurrence) {
        return forms.empty() ? value : std::string_view(escaped[forms[occurrence]].second);
    };
    // Each occurrence is at least as long as the name, so the kept text fits; the values are
    // checked against the room that is left as they are added up.
    size_t kept = text.size() - offsets.size() * name.size();
    if (kept > kMaxPageSize) {
        block.reset();
        return Replaced::TooLarge;
    }
    size_t length = kept;
    for (size_t k = 0; k < offsets.size(); ++k) {
        size_t add = valueAt(k).size();
        if (add > kMaxPageSize - length) {
            block.reset();
            return Replaced::TooLarge;
        }
        length += add;
    }
    HtmlBlock result = NewBlock(length);
    if (!result) {
        block.reset();
        return Replaced::NoMemory;
    }
    char* out = result.get();
    size_t from = 0;
    for (size_t k = 0; k < offsets.size(); ++k) {
        size_t at = offsets[k];
        std::memcpy(out, text.data() + from, at - from);
        out += at - from;
        std::string_view put = valueAt(k);
        if (!put.empty())
            std::memcpy(out, put.data(), put.size());
        out += put.size();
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

HtmlBlock ApplyPairs(HtmlBlock block, const HtmlTemplatePair* pairs, int count, CHtmlTemplate::Values values,
                     bool* tooLarge = nullptr)
{
    for (int k = 0; block && pairs && k < count; ++k) {
        CHtmlTemplate::Replaced done = CHtmlTemplate::ReplaceAll(block, pairs[k].name, pairs[k].value, values);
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
    // The path comes from a label file: it is shown as text, never read as markup.
    std::string page(kFailurePage);
    page.replace(page.find("%s"), 2, EscapeForPlace(path, HtmlPosition{HtmlPlace::Text}));
    return CopyBlock(page);
}

} // namespace

HtmlBlock CHtmlTemplate::FillText(std::string_view templateText, const HtmlTemplatePair* pairs, int count,
                                  Values values)
{
    return ApplyPairs(CopyBlock(UpToNul(templateText)), pairs, count, values);
}

HtmlBlock CHtmlTemplate::Fill(const HtmlTemplatePair* pairs, int count, Values values) const
{
    // A template that cannot be read, or not held in memory, gives the failure page.
    auto bytes = files::ReadAll(path_);
    HtmlBlock block;
    if (bytes)
        block = CopyBlock(UpToNul(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    if (!block)
        return FailurePage(path_);
    bool tooLarge = false;
    HtmlBlock page = ApplyPairs(std::move(block), pairs, count, values, &tooLarge);
    if (tooLarge)
        return FailurePage(path_);
    return page;
}
