// CString: the framework's text value.
#include "platform/mfc/string.h"

#include "platform/ansi.h"
#include "platform/mfc/resources.h"

#include <cstdarg>
#include <cstring>

// A null argument compares as an empty string. The strcmp result is folded to -1, 0 or 1.
int CString::Compare(LPCSTR other) const
{
    int r = std::strcmp(s_.c_str(), other ? other : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Folds the result the same way as Compare, using the ANSI case-insensitive comparison.
int CString::CompareNoCase(LPCSTR other) const
{
    int r = ansi::CompareNoCase(s_, other ? other : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// Both arguments are clamped into the string, so a bad range never throws. For "hello", Mid(3, 10)
// gives "lo" and Mid(-2, 3) gives "hel".
CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(s_.substr(size_t(first), size_t(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

// The count is clamped first. Right(2) on "hello" is Mid(3, 2), which is "lo"; a count above the
// length returns the whole string.
CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

// A start at or past the end finds nothing.
int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t at = s_.find(ch, size_t(start));
    return at == std::string::npos ? -1 : int(at);
}

// Unlike the char form, start may equal the length; only an empty sub matches there.
int CString::Find(LPCSTR sub, int start) const
{
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t at = s_.find(sub, size_t(start));
    return at == std::string::npos ? -1 : int(at);
}

int CString::ReverseFind(char ch) const
{
    size_t at = s_.rfind(ch);
    return at == std::string::npos ? -1 : int(at);
}

int CString::FindOneOf(LPCSTR chars) const
{
    if (!chars)
        return -1;
    size_t at = s_.find_first_of(chars);
    return at == std::string::npos ? -1 : int(at);
}

CString& CString::MakeUpper()
{
    s_ = ansi::ToUpper(s_);
    return *this;
}

CString& CString::MakeLower()
{
    s_ = ansi::ToLower(s_);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(s_.begin(), s_.end());
    return *this;
}

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < s_.size() && IsBlank(s_[i]))
        ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    while (!s_.empty() && IsBlank(s_.back()))
        s_.pop_back();
    return *this;
}

// A null set trims nothing. If every character is in the set, the string becomes empty.
CString& CString::TrimLeft(LPCSTR chars)
{
    size_t at = s_.find_first_not_of(chars ? chars : "");
    s_.erase(0, at == std::string::npos ? s_.size() : at);
    return *this;
}

CString& CString::TrimRight(LPCSTR chars)
{
    size_t at = s_.find_last_not_of(chars ? chars : "");
    s_.erase(at == std::string::npos ? 0 : at + 1);
    return *this;
}

int CString::Replace(char from, char to)
{
    int n = 0;
    for (char& c : s_)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

// A null or empty from replaces nothing, and a null to deletes the matches. The search resumes
// after the inserted text, so that text is never rescanned. Example: replacing "a" with "ab" in
// "aa" gives "abab" and returns 2.
int CString::Replace(LPCSTR from, LPCSTR to)
{
    if (!from || !*from)
        return 0;
    std::string with = to ? to : "";
    size_t len = std::strlen(from);
    int n = 0;
    for (size_t at = s_.find(from); at != std::string::npos; at = s_.find(from, at + with.size())) {
        s_.replace(at, len, with);
        ++n;
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = s_.size();
    std::erase(s_, ch);
    return int(before - s_.size());
}

int CString::Insert(int index, char ch)
{
    index = std::clamp(index, 0, GetLength());
    s_.insert(size_t(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, LPCSTR text)
{
    index = std::clamp(index, 0, GetLength());
    s_.insert(size_t(index), text ? text : "");
    return GetLength();
}

// Does nothing for an index outside the string or a count below 1. A count reaching past the end
// removes the rest of the string. Returns the new length.
int CString::Delete(int index, int count)
{
    if (index >= 0 && index < GetLength() && count > 0)
        s_.erase(size_t(index), size_t(count));
    return GetLength();
}

// Formats in two passes. The first vsnprintf only measures, and the va_copy taken before it lets
// the second pass read the arguments again. The buffer has room for the terminator, which the
// resize then drops. A null format or a formatting error leaves the string empty.
void CString::FormatRaw(LPCSTR format, ...)
{
    if (!format) {
        s_.clear();
        return;
    }
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) {
        s_.clear();
        va_end(again);
        return;
    }
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, again);
    va_end(again);
    out.resize(size_t(n));
    s_ = std::move(out);
}

// A missing id empties the string and returns FALSE.
BOOL CString::LoadString(UINT id)
{
    const std::string* text = mfc::FindString(id);
    s_ = text ? *text : std::string();
    return text != nullptr;
}

// The buffer only grows here. The pointer is into the string's own storage, so it lasts only until
// the string next changes.
LPSTR CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        s_.resize(size_t(minLength));
    return s_.data();
}

LPSTR CString::GetBufferSetLength(int length)
{
    s_.resize(size_t(std::max(length, 0)));
    return s_.data();
}

// A negative length means "up to the first NUL". The string can shrink here but never grow.
void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = int(std::strlen(s_.c_str()));
    s_.resize(size_t(std::min(newLength, GetLength())));
}
