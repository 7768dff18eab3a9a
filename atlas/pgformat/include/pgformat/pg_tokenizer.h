// The tokenizer under ReadPG, public so that tools and tests can see the token stream.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum PGTokenKind : int {
    PGTokEnd = 0,
    PGTokPunct = 1,
    PGTokIdent = 2,
    PGTokInt = 3,
    PGTokReal = 4,
    PGTokString = 5,
    PGTokBadString = 6,
};

struct PGToken {
    PGTokenKind kind = PGTokEnd;
    int intValue = 0;
    float floatValue = 0.0f;
    char punct = 0;
    std::string text;
};

// The parser's input: the row and the unread rest of the text. The rest is the put-back text
// (at most one token, written out followed by a blank) in front of the unread part of the source,
// so that taking a token off the front costs only the token's length.
class PGReader {
public:
    explicit PGReader(std::string_view text) : source_(text) {}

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

bool IsPGWhitespace(unsigned char c);
bool IsPGPunct(unsigned char c);
bool IsPGNumberChar(unsigned char c);

PGToken NextPGToken(PGReader& reader);
void UngetPGToken(PGReader& reader, const PGToken& token);
// 0 nothing left, 3 integer, 4 real, 6 not a number.
int ScanPGNumber(PGReader& reader, int& intValue, float& floatValue);
