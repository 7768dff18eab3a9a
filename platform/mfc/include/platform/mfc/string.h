// CString: the framework's 8-bit (Windows-1252) text value. Case changes and case-insensitive
// comparisons follow the code page's rules.
#pragma once

#include "platform/windef.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

class CString {
public:
    CString() = default;
    CString(LPCSTR text) : s_(text ? text : "") {}
    CString(LPCSTR text, int length) : s_(text ? std::string(text, size_t(std::max(length, 0))) : std::string()) {}
    CString(char ch, int repeat = 1) : s_(size_t(std::max(repeat, 0)), ch) {}
    CString(const std::string& text) : s_(text) {}
    CString(std::string&& text) : s_(std::move(text)) {}
    CString(std::string_view text) : s_(text) {}

    int GetLength() const { return int(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    char GetAt(int index) const { return s_.at(size_t(index)); }
    void SetAt(int index, char ch) { s_.at(size_t(index)) = ch; }
    char operator[](int index) const { return GetAt(index); }
    operator LPCSTR() const { return s_.c_str(); }
    const std::string& str() const { return s_; }

    CString& operator=(LPCSTR text)
    {
        s_ = text ? text : "";
        return *this;
    }
    CString& operator=(char ch)
    {
        s_.assign(1, ch);
        return *this;
    }
    CString& operator+=(const CString& other)
    {
        s_ += other.s_;
        return *this;
    }
    CString& operator+=(LPCSTR text)
    {
        if (text)
            s_ += text;
        return *this;
    }
    CString& operator+=(char ch)
    {
        s_ += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, LPCSTR b) { return CString(a.s_ + (b ? b : "")); }
    friend CString operator+(LPCSTR a, const CString& b) { return CString(std::string(a ? a : "") + b.s_); }
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.s_); }

    // Byte-wise comparison (<0, 0, >0), and without regard to case by the code page's rules.
    int Compare(LPCSTR other) const;
    int CompareNoCase(LPCSTR other) const;
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

    // Sub-texts; counts and positions beyond the text are clamped.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    // Position of the first (or last) occurrence, or -1.
    int Find(char ch, int start = 0) const;
    int Find(LPCSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR chars) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim() { return TrimLeft().TrimRight(); }
    CString& TrimLeft(LPCSTR chars);
    CString& TrimRight(LPCSTR chars);
    // Returns the number of replacements.
    int Replace(char from, char to);
    int Replace(LPCSTR from, LPCSTR to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, LPCSTR text);
    int Delete(int index, int count = 1);

    // printf-style formatting. CString arguments may be passed for %s.
    template <class... A> void Format(LPCSTR format, const A&... args) { FormatRaw(format, Arg(args)...); }
    template <class... A> void Format(UINT formatId, const A&... args)
    {
        CString format;
        format.LoadString(formatId);
        FormatRaw(format, Arg(args)...);
    }
    // Loads a string resource; FALSE (and empty) when there is none.
    BOOL LoadString(UINT id);

    // Direct access to a buffer of at least `minLength` characters; ReleaseBuffer sets the length
    // (-1: up to the first NUL).
    LPSTR GetBuffer(int minLength);
    LPSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    template <class T> static auto Arg(const T& value)
    {
        if constexpr (std::is_same_v<T, CString>)
            return static_cast<LPCSTR>(value);
        else if constexpr (std::is_same_v<T, std::string>)
            return value.c_str();
        else if constexpr (std::is_array_v<T>)
            return static_cast<const std::remove_extent_t<T>*>(value);
        else
            return value;
    }
    void FormatRaw(LPCSTR format, ...);

    std::string s_;
};
