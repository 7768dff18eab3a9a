// The tokenizer under ReadPG, ReadPGParamText and PGTree: one pass over the caller's bytes, tokens
// as slices of them. Public so that tools and tests can see the token stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

enum PGTokenKind : int32_t {
    PGTokEnd = 0,
    PGTokPunct = 1,
    PGTokIdent = 2,
    PGTokInt = 3,
    PGTokReal = 4,
    PGTokString = 5,
    PGTokBadString = 6,
};

// What ScanPGNumber found; the values are those of the token kinds they become.
enum class PGNumberScan : int32_t {
    Nothing = 0,
    Integer = 3,
    Real = 4,
    NotANumber = 6,
};

struct PGToken {
    PGTokenKind kind = PGTokEnd;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    char punct = 0;
    std::string_view text; // identifier or string contents, a slice of the reader's text
};

namespace pgchar {

// Character classes in one table, so the inner loops test one byte load.
enum : uint8_t { kBlank = 1, kSpace = 2, kPunct = 4, kNumber = 8 };

struct Classes {
    uint8_t of[256] = {};
    constexpr Classes()
    {
        of[static_cast<unsigned char>(' ')] = kBlank | kSpace;
        of[static_cast<unsigned char>('\t')] = kBlank | kSpace;
        of[static_cast<unsigned char>('\r')] = kSpace;
        of[static_cast<unsigned char>('\n')] = kSpace;
        const char* punct = "(){}[]`\\\"',;.!*/-+=|?<>~";
        for (const char* p = punct; *p; ++p)
            of[static_cast<unsigned char>(*p)] |= kPunct;
        for (int c = '0'; c <= '9'; ++c)
            of[c] |= kNumber;
        of[static_cast<unsigned char>('.')] |= kNumber;
    }
};

inline constexpr Classes kClasses{};

inline uint8_t ClassOf(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }

// Where an identifier starting at p ends: the first whitespace or punctuation, or `end`.
inline const char* IdentEnd(const char* p, const char* end)
{
    while (p < end && !(ClassOf(*p) & (kSpace | kPunct)))
        ++p;
    return p;
}

} // namespace pgchar

inline bool IsPGWhitespace(unsigned char c) { return pgchar::kClasses.of[c] & pgchar::kSpace; }

inline bool IsPGPunct(unsigned char c) { return pgchar::kClasses.of[c] & pgchar::kPunct; }

inline bool IsPGNumberChar(unsigned char c) { return pgchar::kClasses.of[c] & pgchar::kNumber; }

// The parser's input: the row, the unread rest of the text and at most one token put back, which
// the next read returns as it was (no text is written back).
class PGReader {
public:
    explicit PGReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    int row = 1;

    // The bytes not yet read, behind any token put back.
    std::string_view Rest() const { return std::string_view(p_, static_cast<size_t>(end_ - p_)); }
    // Where the rest begins (for tools that keep offsets into the text).
    const char* Position() const { return p_; }

    [[gnu::always_inline]] PGToken Next()
    {
        if (hasPending_) {
            hasPending_ = false;
            return pending_;
        }
        return Scan();
    }

    // Nothing follows an unclosed string (it ran to the end of the text), so putting one back
    // leaves the end, as does putting back the end itself.
    void Unget(const PGToken& token)
    {
        if (token.kind == PGTokEnd || token.kind == PGTokBadString)
            return;
        pending_ = token;
        hasPending_ = true;
    }

    // Blanks before the number are taken even when no number follows, unless nothing but blanks
    // is left.
    PGNumberScan ScanNumber(int& intValue, float& floatValue)
    {
        using namespace pgchar;
        if (p_ == end_)
            return PGNumberScan::Nothing;
        const char* q = p_;
        while (q < end_ && (ClassOf(*q) & kBlank))
            ++q;
        if (q == end_)
            return PGNumberScan::NotANumber;
        p_ = q;
        if (!(ClassOf(*q) & kNumber))
            return PGNumberScan::NotANumber;
        // Integers wrap in 32 bits without a check; the fraction accumulates in float.
        uint32_t whole = 0;
        for (; q < end_ && static_cast<unsigned>(*q - '0') < 10u; ++q)
            whole = whole * 10u + static_cast<uint32_t>(*q - '0');
        if (q == end_ || *q != '.') {
            p_ = q;
            intValue = static_cast<int32_t>(whole);
            return PGNumberScan::Integer;
        }
        float real = static_cast<float>(static_cast<int32_t>(whole));
        float multiplier = 1.0f;
        for (++q; q < end_ && (ClassOf(*q) & kNumber); ++q) {
            if (*q == '.')
                return PGNumberScan::NotANumber; // a second point leaves the whole run in place
            multiplier = multiplier * 0.1f;
            real = static_cast<float>(*q - '0') * multiplier + real;
        }
        p_ = q;
        floatValue = real;
        return PGNumberScan::Real;
    }

private:
    [[gnu::always_inline]] PGToken Scan()
    {
        using namespace pgchar;
        PGToken token;
        for (;;) {
            const char* q = p_;
            int lineFeeds = 0;
            while (q < end_ && (ClassOf(*q) & kSpace)) {
                lineFeeds += *q == '\n';
                ++q;
            }
            p_ = q;
            if (q == end_)
                return token; // trailing whitespace goes without being counted
            row += lineFeeds;
            if (*q == '/' && end_ - q >= 2 && q[1] == '/') {
                const void* nl = std::memchr(q + 2, '\n', static_cast<size_t>(end_ - (q + 2)));
                p_ = nl ? static_cast<const char*>(nl) : end_;
                continue;
            }
            break;
        }
        char first = *p_;
        if (first == '"') {
            const char* open = p_ + 1;
            const void* close = std::memchr(open, '"', static_cast<size_t>(end_ - open));
            if (!close) {
                p_ = end_;
                token.kind = PGTokBadString;
                return token;
            }
            const char* c = static_cast<const char*>(close);
            token.kind = PGTokString;
            token.text = std::string_view(open, static_cast<size_t>(c - open));
            p_ = c + 1;
            return token;
        }
        int i = 0;
        float f = 0.0f;
        if (first == '-') {
            ++p_;
            PGNumberScan scanned = ScanNumber(i, f);
            if (scanned == PGNumberScan::Integer) {
                token.kind = PGTokInt;
                token.intValue = static_cast<int32_t>(0u - static_cast<uint32_t>(i));
            } else if (scanned == PGNumberScan::Real) {
                token.kind = PGTokReal;
                token.floatValue = -f;
            } else {
                token.kind = PGTokPunct;
                token.punct = '-';
            }
            return token;
        }
        if (ClassOf(first) & kPunct) {
            ++p_;
            token.kind = PGTokPunct;
            token.punct = first;
            return token;
        }
        PGNumberScan scanned = ScanNumber(i, f);
        if (scanned == PGNumberScan::Integer) {
            token.kind = PGTokInt;
            token.intValue = i;
            return token;
        }
        if (scanned == PGNumberScan::Real) {
            token.kind = PGTokReal;
            token.floatValue = f;
            return token;
        }
        const char* q = IdentEnd(p_, end_);
        token.kind = PGTokIdent;
        token.text = std::string_view(p_, static_cast<size_t>(q - p_));
        p_ = q;
        return token;
    }

    const char* p_;
    const char* end_;
    PGToken pending_;
    bool hasPending_ = false;
};

inline PGToken NextPGToken(PGReader& reader) { return reader.Next(); }

// At most one token is put back before the next is read; the row does not change.
inline void UngetPGToken(PGReader& reader, const PGToken& token) { reader.Unget(token); }

inline PGNumberScan ScanPGNumber(PGReader& reader, int& intValue, float& floatValue)
{
    return reader.ScanNumber(intValue, floatValue);
}
