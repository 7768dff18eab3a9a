// The reader's single pass: a cursor over the caller's bytes that yields tokens without copying
// them, and the block grammar over it, feeding a sink (the object tree or the compact tree).
#pragma once

#include "pgformat/pg_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pgscan {

enum Kind : uint8_t { End, Punct, Ident, Int, Real, String, BadString };

struct Token {
    Kind kind = End;
    char punct = 0;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string_view text; // identifier or string contents, a slice of the input
};

// Character classes in one table so the inner loops test one byte load.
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

inline uint8_t ClassOf(char c)
{
    return kClasses.of[static_cast<unsigned char>(c)];
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    int row = 1;

    Token Next()
    {
        if (hasPending_) {
            hasPending_ = false;
            return pending_;
        }
        return Scan();
    }

    // Puts a token back for the next Next(). Nothing follows an unclosed string (it ran to the end
    // of the text), so putting one back leaves the end.
    void Unget(const Token& token)
    {
        if (token.kind == End || token.kind == BadString)
            return;
        pending_ = token;
        hasPending_ = true;
    }

    [[noreturn]] void Raise(const char* message) const { throw new exception_readPG(row, message); }

private:
    // 0 nothing left, 3 integer, 4 real, 6 not a number. Blanks before the number are taken even
    // when no number follows, unless nothing but blanks is left.
    int ScanNumber(int& intValue, float& floatValue)
    {
        if (p_ == end_)
            return 0;
        const char* q = p_;
        while (q < end_ && (ClassOf(*q) & kBlank))
            ++q;
        if (q == end_)
            return 6;
        p_ = q;
        if (!(ClassOf(*q) & kNumber))
            return 6;
        // Integers wrap in 32 bits without a check; the fraction accumulates in float.
        uint32_t whole = 0;
        float real = 0.0f;
        float multiplier = 1.0f;
        bool sawPoint = false;
        for (; q < end_ && (ClassOf(*q) & kNumber); ++q) {
            char c = *q;
            if (!sawPoint) {
                if (c == '.') {
                    sawPoint = true;
                    real = static_cast<float>(static_cast<int32_t>(whole));
                    multiplier = 1.0f;
                } else {
                    whole = whole * 10u + static_cast<uint32_t>(c - '0');
                }
            } else {
                if (c == '.')
                    return 6;
                multiplier = multiplier * 0.1f;
                real = static_cast<float>(c - '0') * multiplier + real;
            }
        }
        p_ = q;
        if (sawPoint) {
            floatValue = real;
            return 4;
        }
        intValue = static_cast<int32_t>(whole);
        return 3;
    }

    Token Scan()
    {
        Token token;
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
                token.kind = BadString;
                return token;
            }
            const char* c = static_cast<const char*>(close);
            token.kind = String;
            token.text = std::string_view(open, static_cast<size_t>(c - open));
            p_ = c + 1;
            return token;
        }
        int i = 0;
        float f = 0.0f;
        if (first == '-') {
            ++p_;
            int scanned = ScanNumber(i, f);
            if (scanned == 3) {
                token.kind = Int;
                token.intValue = static_cast<int32_t>(0u - static_cast<uint32_t>(i));
            } else if (scanned == 4) {
                token.kind = Real;
                token.floatValue = -f;
            } else {
                token.kind = Punct;
                token.punct = '-';
            }
            return token;
        }
        if (ClassOf(first) & kPunct) {
            ++p_;
            token.kind = Punct;
            token.punct = first;
            return token;
        }
        int scanned = ScanNumber(i, f);
        if (scanned == 3) {
            token.kind = Int;
            token.intValue = i;
            return token;
        }
        if (scanned == 4) {
            token.kind = Real;
            token.floatValue = f;
            return token;
        }
        const char* q = p_;
        while (q < end_ && !(ClassOf(*q) & (kSpace | kPunct)))
            ++q;
        token.kind = Ident;
        token.text = std::string_view(p_, static_cast<size_t>(q - p_));
        p_ = q;
        return token;
    }

    const char* p_;
    const char* end_;
    Token pending_;
    bool hasPending_ = false;
};

inline bool IsPunct(const Token& token, char c)
{
    return token.kind == Punct && token.punct == c;
}

// The block grammar. The sink takes Begin(name), Param(name, value token) and End() per block; a
// block begun but not ended when the grammar throws is the sink's to discard.
template <class Sink>
class Grammar {
public:
    Grammar(Scanner& scanner, Sink& sink) : in_(scanner), sink_(sink) {}

    void Document()
    {
        Blocks(1);
        if (in_.Next().kind != End)
            in_.Raise("Expecting EOF");
    }

private:
    void Params()
    {
        for (;;) {
            Token name = in_.Next();
            if (name.kind != Ident) {
                in_.Unget(name);
                return;
            }
            Token token = in_.Next();
            if (!IsPunct(token, '='))
                in_.Raise("Expecting '='");
            token = in_.Next();
            if (token.kind != Ident && token.kind != String && token.kind != Int && token.kind != Real)
                in_.Raise("Expecting param value");
            sink_.Param(name.text, token);
            token = in_.Next();
            if (!IsPunct(token, ',')) {
                in_.Unget(token);
                return;
            }
        }
    }

    void Blocks(int depth)
    {
        for (;;) {
            Token token = in_.Next();
            if (token.kind != Ident) {
                in_.Unget(token);
                return;
            }
            // An empty block `A(){}` is the same block as `A();`, so the limit counts blocks, not braces.
            if (depth > kMaxPGDepth)
                in_.Raise("Nesting too deep");
            sink_.Begin(token.text);
            token = in_.Next();
            if (!IsPunct(token, '('))
                in_.Raise("Expecting '('");
            Params();
            token = in_.Next();
            if (!IsPunct(token, ')'))
                in_.Raise("Expecting ')'");
            token = in_.Next();
            if (IsPunct(token, '{')) {
                Blocks(depth + 1);
                token = in_.Next();
                if (!IsPunct(token, '}'))
                    in_.Raise("Expecting '}'");
            } else if (!IsPunct(token, ';')) {
                in_.Raise("Expecting ';' or '{'");
            }
            sink_.End();
        }
    }

    Scanner& in_;
    Sink& sink_;
};

} // namespace pgscan
