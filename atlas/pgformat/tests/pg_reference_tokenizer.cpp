/*
 * Splits text into tokens over a Reader that joins the put-back text with the unread source, so
 * At, Size, Drop and Front see them as one sequence. NextToken skips blanks and // comments,
 * adding line feeds to row. It then reads one of these: a quoted string, a '-' with an optional
 * number, one punctuation byte, a number, or an identifier running to the next blank or
 * punctuation. UngetToken writes a token back as text followed by a blank, and NextToken scans it
 * anew, so a token may come back as a different one.
 */
#include "pg_reference_tokenizer.h"

#include <cstdint>
#include <cstdio>

namespace pgref {

void Reader::Drop(size_t n)
{
    // Bytes are taken from the put-back text first; once it is used up it is cleared, and the rest
    // of n advances the source.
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

std::string Reader::Front(size_t n) const
{
    std::string out;
    out.reserve(n);
    size_t inPushed = pushed_.size() - pushedPos_;
    // With nothing put back the bytes come straight from the source view; otherwise they are
    // gathered one by one through At.
    if (inPushed == 0)
        return std::string(source_.substr(pos_, n));
    for (size_t k = 0; k < n; ++k)
        out.push_back(At(k));
    return out;
}

void Reader::PushFront(const std::string& text)
{
    pushed_ = text + pushed_.substr(pushedPos_);
    pushedPos_ = 0;
}

bool IsWhitespace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsPunct(unsigned char c)
{
    switch (c) {
    case '(':
    case ')':
    case '{':
    case '}':
    case '[':
    case ']':
    case '`':
    case '\\':
    case '"':
    case '\'':
    case ',':
    case ';':
    case '.':
    case '!':
    case '*':
    case '/':
    case '-':
    case '+':
    case '=':
    case '|':
    case '?':
    case '<':
    case '>':
    case '~':
        return true;
    default:
        return false;
    }
}

bool IsNumberChar(unsigned char c) { return c == '.' || (c >= '0' && c <= '9'); }

int ScanNumber(Reader& reader, int& intValue, float& floatValue)
{
    if (reader.Empty())
        return 0;
    size_t size = reader.Size();
    size_t blanks = 0;
    while (blanks < size && (reader.At(blanks) == ' ' || reader.At(blanks) == '\t'))
        ++blanks;
    // Only blanks and tabs are skipped, so after '-' a line feed ends the number; a rest made only
    // of blanks is left in place.
    if (blanks == size)
        return 6;
    reader.Drop(blanks);
    size -= blanks;
    // A leading '.' passes here, but NextToken only reaches this point with '.' right after a '-',
    // because '.' is punctuation: ".5" is a '.' token while "-.5" reads as -0.5.
    if (!IsNumberChar(static_cast<unsigned char>(reader.At(0))))
        return 6;

    // Integers wrap in 32 bits without a check; the fraction accumulates in float.
    uint32_t whole = 0;
    float real = 0.0f;
    float multiplier = 1.0f;
    bool sawPoint = false;
    size_t run = 0;
    for (; run < size && IsNumberChar(static_cast<unsigned char>(reader.At(run))); ++run) {
        char c = reader.At(run);
        if (!sawPoint) {
            if (c == '.') {
                sawPoint = true;
                // The whole part is read as signed, so 4294967295.5 gives -1 + 0.5 = -0.5.
                real = static_cast<float>(static_cast<int32_t>(whole));
                multiplier = 1.0f;
            } else {
                whole = whole * 10u + static_cast<uint32_t>(c - '0');
            }
        } else {
            // Only the blanks have been dropped here, so NextToken then reads "1.2.3" as the
            // identifier "1", which stops at the '.'.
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

Token NextToken(Reader& reader)
{
    Token token;
    for (;;) {
        size_t size = reader.Size();
        size_t run = 0;
        int lineFeeds = 0;
        while (run < size && IsWhitespace(static_cast<unsigned char>(reader.At(run)))) {
            if (reader.At(run) == '\n')
                ++lineFeeds;
            ++run;
        }
        if (run == size) {
            // Trailing whitespace goes without being counted.
            reader.Drop(run);
            token.kind = TokEnd;
            return token;
        }
        reader.row += lineFeeds;
        reader.Drop(run);
        size -= run;
        // A comment runs up to the line feed but not through it, so the next pass counts that line
        // feed.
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
    if (first == '"') {
        size_t close = 1;
        while (close < size && reader.At(close) != '"')
            ++close;
        // An unclosed quote swallows the rest of the text as TokBadString; line feeds inside
        // quotes are never added to row.
        if (close == size) {
            reader.Drop(size);
            token.kind = TokBadString;
            return token;
        }
        token.kind = TokString;
        token.text = reader.Front(close + 1).substr(1, close - 1);
        reader.Drop(close + 1);
        return token;
    }
    if (first == '-') {
        reader.Drop(1);
        int i = 0;
        float f = 0.0f;
        int scanned = ScanNumber(reader, i, f);
        if (scanned == 3) {
            token.kind = TokInt;
            // Negating in unsigned arithmetic keeps -2147483648 exact: i is already INT_MIN after
            // the wrap, and 0u minus 0x80000000 is 0x80000000 again.
            token.intValue = static_cast<int32_t>(0u - static_cast<uint32_t>(i));
        } else if (scanned == 4) {
            token.kind = TokReal;
            token.floatValue = -f;
        } else {
            token.kind = TokPunct;
            token.punct = '-';
        }
        return token;
    }
    if (IsPunct(first)) {
        reader.Drop(1);
        token.kind = TokPunct;
        token.punct = static_cast<char>(first);
        return token;
    }
    int i = 0;
    float f = 0.0f;
    int scanned = ScanNumber(reader, i, f);
    if (scanned == 3) {
        token.kind = TokInt;
        token.intValue = i;
        return token;
    }
    if (scanned == 4) {
        token.kind = TokReal;
        token.floatValue = f;
        return token;
    }
    size = reader.Size();
    size_t end = 0;
    while (end < size) {
        unsigned char c = static_cast<unsigned char>(reader.At(end));
        if (IsWhitespace(c) || IsPunct(c))
            break;
        ++end;
    }
    token.kind = TokIdent;
    token.text = reader.Front(end);
    reader.Drop(end);
    return token;
}

void UngetToken(Reader& reader, const Token& token)
{
    std::string text;
    switch (token.kind) {
    case TokPunct:
        text.assign(1, token.punct);
        break;
    case TokIdent:
        text = token.text;
        break;
    case TokInt:
        text = std::to_string(token.intValue);
        break;
    case TokReal: {
        // The default stream format: six significant digits.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(token.floatValue));
        text = buffer;
        break;
    }
    case TokString:
        text = "\"" + token.text + "\"";
        break;
    case TokEnd:
    case TokBadString:
        return;
    }
    // The blank keeps the written token from joining what follows. Rescanning can change the
    // token: -0.0 prints as "-0" and reads back as integer 0, and 1.23456789 comes back as
    // 1.23457.
    reader.PushFront(text + " ");
}

} // namespace pgref
