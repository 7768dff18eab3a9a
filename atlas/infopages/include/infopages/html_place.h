// Where a position of an HTML text lies as the browser's tokenizer reads it (element text, an
// attribute value, a URL, a script...), so that a value put there can be escaped for that place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class HtmlPlace {
    Text,            // element text (entities decoded, markup read)
    EscapableText,   // inside <title> or <textarea> (entities decoded, no markup)
    Comment,         // inside <!-- --> or <! >, <? >
    Script,          // inside <script>
    Style,           // inside <style>
    InTag,           // inside a tag but outside any attribute value (names are read there)
    AttributeValue,  // an ordinary attribute's value
    UrlValue,        // the value of an attribute that holds an address (href, src, action...)
    ScriptValue,     // the value of an event handler attribute (on...)
    StyleValue,      // the value of a style attribute
};

struct HtmlPosition {
    HtmlPlace place = HtmlPlace::Text;
    bool quoted = false;     // attribute values: inside quotes (else a blank or '>' ends the value)
    bool valueStart = false; // attribute values: nothing of the value comes before this position

    bool operator==(const HtmlPosition&) const = default;
};

// Walks a text once, front to back. At() must be asked for offsets that do not decrease.
class HtmlPlaceScanner {
public:
    explicit HtmlPlaceScanner(std::string_view text) : text_(text) {}

    // Where `offset` lies: the tokenizer's state before it reads the character there.
    HtmlPosition At(size_t offset);

private:
    enum class State {
        Data,
        TagOpen,     // after '<'
        EndTagOpen,  // after "</"
        Declaration, // after "<!"
        TagName,
        EndTag, // the rest of an end tag, up to its '>'
        BeforeAttributeName,
        AttributeName,
        AfterAttributeName,
        BeforeAttributeValue,
        DoubleQuoted,
        SingleQuoted,
        Unquoted,
        Comment,
        BogusComment,
        RawText,     // script and style: only their end tag ends them
        EscapableRawText, // title and textarea: the same, with entities
    };

    void Step();
    void EndOfStartTag();
    bool EndTagFollows() const;
    HtmlPlace ValuePlace() const;

    std::string_view text_;
    size_t pos_ = 0;
    State state_ = State::Data;
    std::string tagName_;       // lower case
    std::string attributeName_; // lower case
    std::string rawEnd_;        // the element whose end tag ends raw text
    size_t valueStart_ = 0;
    size_t commentStart_ = 0;
};
