/*
 * Tokenizes the text format over a PGReader, whose input is the source text behind an optional
 * prefix of pushed-back text. NextPGToken skips whitespace and line comments and adds their line
 * feeds to the reader's row. It then reads one string, number, punctuation mark or identifier and
 * consumes it with Drop. UngetPGToken writes a token back as text with PushFront, so the next
 * NextPGToken scans it again. Drop and Front take characters from the pushed text before the
 * source.
 */
#include "pgformat/pg_tokenizer.h"

#include <cstdint>
#include <cstdio>

void PGReader::Drop(size_t n)
{
    // Consumes n characters, pushed text first: with 3 pushed characters left, Drop(5) clears them
    // and advances the source by 2. Dropping exactly the pushed remainder also clears it.
    size_t inPushed = pushed_.size() - pushedPos_;
    if (n < inPushed) {
        pushedPos_ += n;
        return;
    }
    n -= inPushed;
    pushed_.clear();
    pushedPos_ = 0;
    pos_ += n;
}

std::string PGReader::Front(size_t n) const
{
    std::string out;
    out.reserve(n);
    size_t inPushed = pushed_.size() - pushedPos_;
    if (inPushed == 0)
        return std::string(source_.substr(pos_, n));
    for (size_t k = 0; k < n; ++k)
        out.push_back(At(k));
    return out;
}

void PGReader::PushFront(const std::string& text)
{
    pushed_ = text + pushed_.substr(pushedPos_);
    pushedPos_ = 0;
}

bool IsPGWhitespace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsPGPunct(unsigned char c)
{
    switch (c) {
    case '(': case ')': case '{': case '}': case '[': case ']': case '`': case '\\':
    case '"': case '\'': case ',': case ';': case '.': case '!': case '*': case '/':
    case '-': case '+': case '=': case '|': case '?': case '<': case '>': case '~':
        return true;
    default:
        return false;
    }
}

bool IsPGNumberChar(unsigned char c)
{
    return c == '.' || (c >= '0' && c <= '9');
}

// Returns 0 when nothing is left, 3 for an integer, 4 for a real and 6 when no number starts here.
// Leading spaces and tabs are dropped even when no number follows, unless nothing else is left. A
// second point returns 6 before the digits are dropped.
int ScanPGNumber(PGReader& reader, int& intValue, float& floatValue)
{
    if (reader.Empty())
        return 0;
    size_t size = reader.Size();
    size_t blanks = 0;
    while (blanks < size && (reader.At(blanks) == ' ' || reader.At(blanks) == '\t'))
        ++blanks;
    if (blanks == size)
        return 6;
    reader.Drop(blanks);
    size -= blanks;
    if (!IsPGNumberChar(static_cast<unsigned char>(reader.At(0))))
        return 6;

    // Integers wrap in 32 bits without a check; the fraction accumulates in float.
    uint32_t whole = 0;
    float real = 0.0f;
    float multiplier = 1.0f;
    bool sawPoint = false;
    size_t run = 0;
    // E.g. 12.5: whole becomes 12, the point turns it into real 12.0, and the 5 adds 5 × 0.1 for
    // 12.5.
    for (; run < size && IsPGNumberChar(static_cast<unsigned char>(reader.At(run))); ++run) {
        char c = reader.At(run);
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
    reader.Drop(run);
    if (sawPoint) {
        floatValue = real;
        return 4;
    }
    intValue = static_cast<int32_t>(whole);
    return 3;
}

PGToken NextPGToken(PGReader& reader)
{
    PGToken token;
    for (;;) {
        size_t size = reader.Size();
        size_t run = 0;
        int lineFeeds = 0;
        while (run < size && IsPGWhitespace(static_cast<unsigned char>(reader.At(run)))) {
            if (reader.At(run) == '\n')
                ++lineFeeds;
            ++run;
        }
        if (run == size) {
            // Trailing whitespace goes without being counted.
            reader.Drop(run);
            token.kind = PGTokEnd;
            return token;
        }
        reader.row += lineFeeds;
        reader.Drop(run);
        size -= run;
        if (size >= 2 && reader.At(0) == '/' && reader.At(1) == '/') {
            size_t end = 2;
            while (end < size && reader.At(end) != '\n')
                ++end;
            reader.Drop(end);
            continue;
        }
        break;
    }

    size_t size = reader.Size();
    unsigned char first = static_cast<unsigned char>(reader.At(0));
    // Strings have no escapes and end at the next quote, and a line feed inside one adds no row;
    // without a closing quote the rest of the text goes as a BadString.
    if (first == '"') {
        size_t close = 1;
        while (close < size && reader.At(close) != '"')
            ++close;
        if (close == size) {
            reader.Drop(size);
            token.kind = PGTokBadString;
            return token;
        }
        token.kind = PGTokString;
        token.text = reader.Front(close + 1).substr(1, close - 1);
        reader.Drop(close + 1);
        return token;
    }
    // If a number follows, after any blanks, the minus is a sign, e.g. "- 2.5" is -2.5; negating
    // in unsigned arithmetic turns -2147483648 into INT_MIN. Otherwise the minus is punctuation,
    // and the blanks after it are already dropped.
    if (first == '-') {
        reader.Drop(1);
        int i = 0;
        float f = 0.0f;
        int scanned = ScanPGNumber(reader, i, f);
        if (scanned == 3) {
            token.kind = PGTokInt;
            token.intValue = static_cast<int32_t>(0u - static_cast<uint32_t>(i));
        } else if (scanned == 4) {
            token.kind = PGTokReal;
            token.floatValue = -f;
        } else {
            token.kind = PGTokPunct;
            token.punct = '-';
        }
        return token;
    }
    // Checked before numbers, so a leading point is punctuation; after a minus, a point starts a
    // number instead.
    if (IsPGPunct(first)) {
        reader.Drop(1);
        token.kind = PGTokPunct;
        token.punct = static_cast<char>(first);
        return token;
    }
    int i = 0;
    float f = 0.0f;
    int scanned = ScanPGNumber(reader, i, f);
    if (scanned == 3) {
        token.kind = PGTokInt;
        token.intValue = i;
        return token;
    }
    if (scanned == 4) {
        token.kind = PGTokReal;
        token.floatValue = f;
        return token;
    }
    // An identifier runs to the next whitespace or punctuation; when the number scan gives up on
    // 1.2.3, the identifier is just 1.
    size = reader.Size();
    size_t end = 0;
    while (end < size) {
        unsigned char c = static_cast<unsigned char>(reader.At(end));
        if (IsPGWhitespace(c) || IsPGPunct(c))
            break;
        ++end;
    }
    token.kind = PGTokIdent;
    token.text = reader.Front(end);
    reader.Drop(end);
    return token;
}

// The text gets a trailing space. A round trip can change the kind: an identifier made of digits
// reads back as an integer, and a real 12.0 prints through %g as 12, which is also an integer.
void UngetPGToken(PGReader& reader, const PGToken& token)
{
    std::string text;
    switch (token.kind) {
    case PGTokPunct:
        text.assign(1, token.punct);
        break;
    case PGTokIdent:
        text = token.text;
        break;
    case PGTokInt:
        text = std::to_string(token.intValue);
        break;
    case PGTokReal: {
        // The default stream format: six significant digits.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(token.floatValue));
        text = buffer;
        break;
    }
    case PGTokString:
        text = "\"" + token.text + "\"";
        break;
    case PGTokEnd:
    case PGTokBadString:
        return;
    }
    reader.PushFront(text + " ");
}
