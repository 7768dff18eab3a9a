// The earlier tokenizer, kept beside the reference reader: the rest of the text as a string with
// any put-back token written in front of it, exactly as the format describes putting back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pgref {

enum TokenKind : int {
    TokEnd = 0,
    TokPunct = 1,
    TokIdent = 2,
    TokInt = 3,
    TokReal = 4,
    TokString = 5,
    TokBadString = 6,
};

struct Token {
    TokenKind kind = TokEnd;
    int intValue = 0;
    float floatValue = 0.0f;
    char punct = 0;
    std::string text;
};

// The row and the unread rest: the put-back text (at most one token, written out followed by a
// blank) in front of the unread part of the source.
class Reader {
public:
    explicit Reader(std::string_view text) : source_(text) {}

    int row = 1;

    bool Empty() const { return pushedPos_ >= pushed_.size() && pos_ >= source_.size(); }
    size_t Size() const { return (pushed_.size() - pushedPos_) + (source_.size() - pos_); }
    // Byte k of the rest (k < Size()).
    char At(size_t k) const
    {
        size_t inPushed = pushed_.size() - pushedPos_;
        return k < inPushed ? pushed_[pushedPos_ + k] : source_[pos_ + (k - inPushed)];
    }
    // Removes n bytes from the front (n <= Size()).
    void Drop(size_t n);
    // Bytes [0, n) of the rest as a string.
    std::string Front(size_t n) const;
    // Writes text in front of the rest.
    void PushFront(const std::string& text);

private:
    std::string_view source_;
    size_t pos_ = 0;
    std::string pushed_;
    size_t pushedPos_ = 0;
};

bool IsWhitespace(unsigned char c);
bool IsPunct(unsigned char c);
bool IsNumberChar(unsigned char c);

Token NextToken(Reader& reader);
void UngetToken(Reader& reader, const Token& token);
// 0 nothing left, 3 integer, 4 real, 6 not a number.
int ScanNumber(Reader& reader, int& intValue, float& floatValue);

} // namespace pgref
