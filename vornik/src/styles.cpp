/*
 * Reads the text style files into maps keyed by code, and builds icons from BMP pictures found in
 * a LABELS folder beside an icon style file. ParseTable drives the font, line and filling readers:
 * it skips blank and ';' lines, takes the first blank-separated token as an integer code, and
 * hands the rest of the line to a per-format lambda, so one bad line makes the whole file nullopt.
 * IconList::Open only reads and groups the icon lines. Find later calls Picture under the list's
 * mutex, caching each picture by upper-cased name and each icon by number, failures included.
 * Every pixel buffer is reserved in one process-wide atomic byte count before it is allocated and
 * released by its deleter, so all lists together stay within kMostIconBytes.
 */
#include "styles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/pictures.h"
#include "platform/trim.h"

namespace vornik {

namespace {

// Caps passed to files::ReadAll: 4 MiB for style text here, and 16 MiB below for one icon picture
// file.
constexpr size_t kMaxStyleFile = 4u << 20;
constexpr size_t kMaxIconFile = 16u << 20;
// A picture may be at most 1024 pixels high and 1024 * 64 = 65536 pixels wide, a strip of up to 64
// frames.
constexpr int kMaxIconSide = 1024;
constexpr int kMaxFrames = 64;

// Splits on '\n' and strips '\r' from both ends of each line. "a\r\nb\n" gives "a", "b" and a
// final empty line. Empty text gives one empty line, which every caller skips as a comment.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    // The `<=` lets the text after the last '\n' be seen even when it is empty; the break below
    // ends the loop there.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        while (!line.empty() && line.front() == '\r')
            line.remove_prefix(1);
        out.push_back(line);
        if (end == text.size())
            break;
        start = end + 1;
    }
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits off the next blank-separated token.
std::string_view Token(std::string_view* s)
{
    *s = text::Trim(*s, text::kSpaceTabReturn);
    // Token counts the run of non-blank characters after trimming and leaves the rest starting at
    // the next blank. When only blanks remain it returns an empty token, which Integer and Colour
    // refuse.
    size_t n = 0;
    while (n < s->size() && !IsBlank((*s)[n]))
        ++n;
    std::string_view t = s->substr(0, n);
    s->remove_prefix(n);
    return t;
}

bool Integer(std::string_view t, int32_t* out)
{
    // The length cap keeps the copy short; no valid 32-bit value in decimal or hex needs more than
    // 24 characters.
    if (t.empty() || t.size() > 24)
        return false;
    const std::string s(t);
    // Decimal, or hex after "0x": a leading zero is not octal, as the icon dialog's atoi reads it.
    const size_t digits = s[0] == '-' || s[0] == '+' ? 1 : 0;
    // The sign is skipped before looking for "0x", so "-0x10" is read in base 16 as -16, while
    // "010" is read in base 10 as 10.
    const bool hex = s.size() > digits + 1 && s[digits] == '0' && (s[digits + 1] == 'x' || s[digits + 1] == 'X');
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
    // `*end` refuses trailing characters such as "12a", and errno refuses values past long long.
    // The range admits INT32_MIN up to UINT32_MAX, so "0xFFFFFFFF" (4294967295) is stored as -1.
    if (errno || *end || v < INT32_MIN || v > UINT32_MAX)
        return false;
    *out = int32_t(uint32_t(v)); // 0x80000000 and above wrap, so every code can be written in hex
    return true;
}

// "#RRGGBB".
bool Colour(std::string_view t, COLORREF* out)
{
    if (t.size() != 7 || t[0] != '#')
        return false;
    uint32_t v = 0;
    // The six digits build a 24-bit value high digit first: "#FF8000" gives 0xFF8000, split into
    // RGB(255, 128, 0).
    for (char c : t.substr(1)) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0)
            return false;
        v = v * 16 + uint32_t(d);
    }
    *out = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

bool Comment(std::string_view line)
{
    line = text::Trim(line, text::kSpaceTabReturn);
    // A line of blanks alone counts as a comment, so blank lines inside the three style tables are
    // skipped.
    return line.empty() || line.front() == ';';
}

// A code given on several lines keeps only the value of its last line, because `out[code]`
// overwrites. The first line whose code or rest fails to parse discards everything read so far.
template <typename T, typename F> std::optional<std::map<int32_t, T>> ParseTable(std::string_view text, F parseRest)
{
    std::map<int32_t, T> out;
    for (std::string_view line : Lines(text)) {
        if (Comment(line))
            continue;
        int32_t code = 0;
        if (!Integer(Token(&line), &code))
            return std::nullopt;
        T value;
        if (!parseRest(line, &value))
            return std::nullopt;
        out[code] = std::move(value);
    }
    return out;
}

std::optional<std::string> ReadText(std::string_view path)
{
    auto bytes = files::ReadAll(path, kMaxStyleFile);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string FolderOf(std::string_view path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

} // namespace

// A font line is "code size flags #RRGGBB extra face". The face is the trimmed rest of the line,
// so it may contain spaces ("DejaVu Sans"), and it must be 1 to 31 characters long.
std::optional<std::map<int32_t, FontStyle>> ParseFontStyles(std::string_view text)
{
    return ParseTable<FontStyle>(text, [](std::string_view rest, FontStyle* f) {
        if (!Integer(Token(&rest), &f->size) || !Integer(Token(&rest), &f->flags) ||
            !Colour(Token(&rest), &f->colour) || !Integer(Token(&rest), &f->extra))
            return false;
        const std::string_view face = text::Trim(rest, text::kSpaceTabReturn);
        if (face.empty() || face.size() > 31)
            return false;
        f->face = std::string(face);
        return true;
    });
}

std::optional<std::map<int32_t, LineStyle>> ParseLineStyles(std::string_view text)
{
    return ParseTable<LineStyle>(text, [](std::string_view rest, LineStyle* s) {
        // Line styles take exactly width, pattern and colour. Anything left after the colour fails
        // the line and so the file. Filling styles below follow the same rule with pattern and
        // colour only.
        return Integer(Token(&rest), &s->width) && Integer(Token(&rest), &s->pattern) &&
               Colour(Token(&rest), &s->colour) && text::Trim(rest, text::kSpaceTabReturn).empty();
    });
}

std::optional<std::map<int32_t, FillingStyle>> ParseFillingStyles(std::string_view text)
{
    return ParseTable<FillingStyle>(text, [](std::string_view rest, FillingStyle* s) {
        return Integer(Token(&rest), &s->pattern) && Colour(Token(&rest), &s->colour) &&
               text::Trim(rest, text::kSpaceTabReturn).empty();
    });
}

// An icon line is "number file frames r g b". Unlike the tables, lines with one number are all
// kept, in file order, and the first truly empty line ends reading, so anything after it is never
// parsed.
std::optional<std::vector<IconLine>> ParseIconLines(std::string_view text)
{
    std::vector<IconLine> out;
    for (std::string_view line : Lines(text)) {
        // As in the dialog that lists the same file: an empty line ends the list.
        if (line.empty())
            break;
        // A line of blanks alone, or a comment, is skipped.
        if (Comment(line))
            continue;
        IconLine icon;
        int32_t frames = 0, r = 0, g = 0, b = 0;
        if (!Integer(Token(&line), &icon.number))
            return std::nullopt;
        icon.file = std::string(Token(&line));
        if (icon.file.empty() || !Integer(Token(&line), &frames) || !Integer(Token(&line), &r) ||
            !Integer(Token(&line), &g) || !Integer(Token(&line), &b) ||
            !text::Trim(line, text::kSpaceTabReturn).empty())
            return std::nullopt;
        // A frame count of 1 to 64 and colour parts of 0 to 255 are accepted. One value out of
        // range fails the whole file, not just that line.
        if (frames < 1 || frames > kMaxFrames || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            return std::nullopt;
        icon.frames = frames;
        icon.transparent = RGB(r, g, b);
        out.push_back(std::move(icon));
    }
    return out;
}

// The strip must divide evenly into frames: width 15 with 3 frames gives frameWidth 5. The pixel
// count must equal width * height exactly. The transparent colour is masked to 24 bits to match
// pixels, which ReadIconPicture masks the same way.
std::optional<Icon> MakeIcon(std::shared_ptr<const std::vector<COLORREF>> pixels, int width, int height, int frames,
                             COLORREF transparent)
{
    if (!pixels || frames < 1 || width <= 0 || height <= 0 || width % frames != 0 ||
        width > kMaxIconSide * kMaxFrames || height > kMaxIconSide || pixels->size() != size_t(width) * size_t(height))
        return std::nullopt;
    Icon icon;
    icon.frames = frames;
    icon.frameWidth = width / frames;
    icon.height = height;
    icon.transparent = transparent & 0xFFFFFF;
    icon.pixels = std::move(pixels);
    return icon;
}

std::optional<Icon> MakeIcon(const std::vector<COLORREF>& pixels, int width, int height, int frames,
                             COLORREF transparent)
{
    // This overload copies the caller's vector into a new shared buffer. That buffer is not
    // counted in IconBytes, unlike those made by CountedPixels.
    return MakeIcon(std::make_shared<const std::vector<COLORREF>>(pixels), width, height, frames, transparent);
}

namespace {

// A function-local static, so it is initialised on first use from any caller.
std::atomic<uint64_t>& IconBytes()
{
    static std::atomic<uint64_t> held{0};
    return held;
}

// Pixels counted in IconBytes from their making to their last holder's end; nothing when the
// library would go past its limit.
std::shared_ptr<std::vector<COLORREF>> CountedPixels(size_t count)
{
    // The reservation is taken before allocating. On a lost race, compare_exchange_weak reloads
    // `held`, so the limit test reruns against the current total. A request that lands exactly on
    // kMostIconBytes is allowed, and one byte more is refused.
    const uint64_t bytes = uint64_t(count) * sizeof(COLORREF);
    uint64_t held = IconBytes().load();
    do {
        if (held + bytes > kMostIconBytes)
            return nullptr;
    } while (!IconBytes().compare_exchange_weak(held, held + bytes));
    // If the vector or the control block cannot be allocated, the reservation is undone before the
    // exception goes on. Once built, the deleter returns the bytes when the last holder lets go.
    try {
        return std::shared_ptr<std::vector<COLORREF>>(new std::vector<COLORREF>(count),
                                                      [bytes](std::vector<COLORREF>* p) {
                                                          delete p;
                                                          IconBytes() -= bytes;
                                                      });
    } catch (...) {
        IconBytes() -= bytes;
        throw;
    }
}

// The picture of an icon line, from the first folder that has it; `overLimit` tells a picture
// left out because the library holds its most icon bytes.
std::optional<IconPicture> ReadIconPicture(const std::vector<std::string>& folders, const IconLine& line,
                                           bool* overLimit)
{
    // Folders are tried in order. An unreadable file or an unusable size moves on to the next
    // folder, but reaching the byte limit stops the search.
    for (const std::string& base : folders) {
        auto bytes = files::ReadAll(base + "LABELS\\" + line.file, kMaxIconFile);
        if (!bytes)
            continue;
        // A few bytes of run-length data can declare a huge picture: its sides are checked
        // before anything is decoded.
        const auto size = pictures::ReadBmpSize(*bytes);
        if (!size || size->height > kMaxIconSide || size->width > int64_t(kMaxIconSide) * kMaxFrames)
            continue;
        // This first test runs before decoding, so a picture that could not be kept is never
        // decoded. CountedPixels repeats it atomically, since other lists may take bytes between
        // the two tests.
        if (HeldIconBytes() + uint64_t(size->width) * uint64_t(size->height) * sizeof(COLORREF) > kMostIconBytes) {
            *overLimit = true;
            return std::nullopt;
        }
        std::optional<pictures::Dib> dib = pictures::ReadBmp(*bytes, nullptr, size_t(16) << 20);
        if (!dib)
            continue;
        auto pixels = CountedPixels(size_t(dib->width) * size_t(dib->height));
        if (!pixels) {
            *overLimit = true;
            return std::nullopt;
        }
        // Pixels are stored row after row at y * width + x, the layout Icon::At reads. They are
        // masked to 24 bits so they compare equal with the masked transparent colour.
        for (int32_t y = 0; y < dib->height; ++y)
            for (int32_t x = 0; x < dib->width; ++x)
                (*pixels)[size_t(y) * size_t(dib->width) + size_t(x)] = dib->Pixel(x, y) & 0xFFFFFF;
        return IconPicture{std::move(pixels), dib->width, dib->height};
    }
    return std::nullopt;
}

} // namespace

uint64_t HeldIconBytes() { return IconBytes().load(); }

// The candidate folders are the style file's own folder and its parent. FolderOf keeps the
// trailing separator, so for "maps\set\icons.txt" the folder is "maps\set\", and dropping that
// separator before a second FolderOf gives "maps\".
std::unique_ptr<IconList> IconList::Open(std::string_view path)
{
    const auto text = ReadText(path);
    if (!text)
        return nullptr;
    const auto lines = ParseIconLines(*text);
    if (!lines)
        return nullptr;
    std::unique_ptr<IconList> list(new IconList);
    list->path_ = std::string(path);
    const std::string folder = FolderOf(path);
    std::string parent =
        folder.empty() ? std::string() : FolderOf(std::string_view(folder).substr(0, folder.size() - 1));
    // Only folders that have a LABELS folder are asked: asking one that has none costs a search of
    // the path for every picture.
    for (const std::string& base : {folder, parent})
        if (files::IsDirectory(base + "LABELS"))
            list->folders_.push_back(base);
    // Lines are grouped by number in file order, so Find can walk each group back from the last
    // line.
    for (const IconLine& line : *lines)
        list->lines_[line.number].push_back(line);
    return list;
}

// Pictures are cached by upper-cased file name, so "sq1.bmp" and "SQ1.BMP" are read once. A failed
// read is cached as nullopt and never retried. The returned reference points into a std::map node,
// which stays put as later pictures are inserted. This is only called from Find, under mutex_.
const std::optional<IconPicture>& IconList::Picture(const IconLine& line)
{
    const std::string name = ansi::ToUpper(line.file);
    auto known = pictures_.find(name);
    if (known != pictures_.end())
        return known->second;
    bool overLimit = false;
    std::optional<IconPicture> picture = ReadIconPicture(folders_, line, &overLimit);
    // toldLimit_ limits the warning to one line for each list, however many pictures are left out.
    if (overLimit && !toldLimit_) {
        toldLimit_ = true;
        std::fprintf(stderr, "%s: icon pictures past %llu MB are left out\n", path_.c_str(),
                     static_cast<unsigned long long>(kMostIconBytes >> 20));
    }
    return pictures_.emplace(name, std::move(picture)).first->second;
}

// Numbers come out ascending because lines_ is an ordered map. Each number appears once, however
// many lines give it.
std::vector<int32_t> IconList::Numbers() const
{
    std::vector<int32_t> numbers;
    for (const auto& [number, lines] : lines_)
        numbers.push_back(number);
    return numbers;
}

// A number that was looked up before returns its cached result, including a null one. Otherwise
// the group is walked from its last line and stops at the first picture that makes an icon. The
// pointer returned refers to a node of icons_ and stays valid while the list lives.
const Icon* IconList::Find(int32_t number)
{
    std::lock_guard lock(mutex_);
    auto known = icons_.find(number);
    if (known != icons_.end())
        return known->second ? &*known->second : nullptr;
    auto lines = lines_.find(number);
    if (lines == lines_.end())
        return nullptr;
    std::optional<Icon> icon;
    for (auto line = lines->second.rbegin(); line != lines->second.rend() && !icon; ++line) {
        const std::optional<IconPicture>& picture = Picture(*line);
        // A frame is at most an icon's side wide.
        if (picture && picture->width <= int64_t(kMaxIconSide) * line->frames)
            icon = MakeIcon(picture->pixels, picture->width, picture->height, line->frames, line->transparent);
    }
    const std::optional<Icon>& kept = icons_.emplace(number, std::move(icon)).first->second;
    return kept ? &*kept : nullptr;
}

} // namespace vornik
