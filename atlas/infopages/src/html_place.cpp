// A small HTML tokenizer that only tracks where it is: text, tags, attribute values, comments and
// the raw text of script, style, title and textarea.
#include "infopages/html_place.h"

#include <array>

namespace {

// Blanks are the five HTML whitespace characters; a vertical tab is not among them, so it becomes
// part of a name or an unquoted value.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Folds ASCII letters only; bytes above 0x7F pass through unchanged, so names match by ASCII case
// alone.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Attributes whose value the browser reads as an address.
bool IsUrlAttribute(const std::string& name)
{
    // Compared with attributeName_, which Step builds in lower case, so "HREF" matches "href";
    // only an exact whole-name match counts.
    static const std::array<std::string_view, 20> kNames{
        "href",     "src",      "action",   "formaction", "background", "cite",   "codebase",
        "data",     "dynsrc",   "lowsrc",   "longdesc",   "poster",     "usemap", "manifest",
        "icon",     "profile",  "classid",  "archive",    "srcset",     "xlink:href"};
    for (std::string_view n : kNames)
        if (name == n)
            return true;
    return false;
}

} // namespace

HtmlPlace HtmlPlaceScanner::ValuePlace() const
{
    // Any name longer than "on" that starts with it is read as an event handler, e.g. "onclick"
    // gives ScriptValue, while a bare "on" falls through to AttributeValue.
    if (attributeName_.size() > 2 && attributeName_[0] == 'o' && attributeName_[1] == 'n')
        return HtmlPlace::ScriptValue;
    if (attributeName_ == "style")
        return HtmlPlace::StyleValue;
    if (IsUrlAttribute(attributeName_))
        return HtmlPlace::UrlValue;
    // A refresh's content is an address too ("0; url=...").
    if (tagName_ == "meta" && attributeName_ == "content")
        return HtmlPlace::UrlValue;
    return HtmlPlace::AttributeValue;
}

// The scanner only moves forward: pos_ never goes back, so offsets must be asked in rising order,
// and a smaller offset gets the state at pos_. The answer is the state after every character
// before offset has been read.
HtmlPosition HtmlPlaceScanner::At(size_t offset)
{
    while (pos_ < offset && pos_ < text_.size())
        Step();
    switch (state_) {
    case State::Data:
        return {HtmlPlace::Text};
    case State::EscapableRawText:
        return {HtmlPlace::EscapableText};
    case State::RawText:
        // RawText is entered only for script and style, so any other rawEnd_ is "style".
        return {rawEnd_ == "script" ? HtmlPlace::Script : HtmlPlace::Style};
    case State::Comment:
    case State::BogusComment:
        return {HtmlPlace::Comment};
    case State::BeforeAttributeValue:
        return {ValuePlace(), false, true};
    case State::DoubleQuoted:
    case State::SingleQuoted:
        // valueStart is true only at the value's first character, e.g. just behind the opening
        // quote of href="...".
        return {ValuePlace(), true, pos_ == valueStart_};
    case State::Unquoted:
        return {ValuePlace(), false, pos_ == valueStart_};
    default:
        return {HtmlPlace::InTag};
    }
}

// Called with pos_ on a '<'. rawEnd_ is lower case and the text is folded, so "</SCRIPT >"
// matches, while "</scripts>" does not because 's' follows the name.
bool HtmlPlaceScanner::EndTagFollows() const
{
    // "</" + the element's name + a blank, '/' or '>' (or the end of the text).
    size_t at = pos_ + 2;
    if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '/' || at + rawEnd_.size() > text_.size())
        return false;
    for (size_t k = 0; k < rawEnd_.size(); ++k)
        if (Lower(text_[at + k]) != rawEnd_[k])
            return false;
    size_t after = at + rawEnd_.size();
    return after == text_.size() || IsBlank(text_[after]) || text_[after] == '/' || text_[after] == '>';
}

// Runs on the '>' of a start tag. A '/' before it is skipped like a blank, so "<script/>" still
// enters raw text.
void HtmlPlaceScanner::EndOfStartTag()
{
    if (tagName_ == "script" || tagName_ == "style") {
        rawEnd_ = tagName_;
        state_ = State::RawText;
    } else if (tagName_ == "title" || tagName_ == "textarea") {
        rawEnd_ = tagName_;
        state_ = State::EscapableRawText;
    } else {
        state_ = State::Data;
    }
}

// Reads the character at pos_ and so needs pos_ < text_.size(); At's loop ensures this.
void HtmlPlaceScanner::Step()
{
    char c = text_[pos_];
    switch (state_) {
    case State::Data:
        if (c == '<')
            state_ = State::TagOpen;
        break;
    case State::TagOpen:
        if (c == '!') {
            state_ = State::Declaration;
        } else if (c == '/') {
            state_ = State::EndTagOpen;
        } else if (c == '?') {
            state_ = State::BogusComment;
        } else if (IsLetter(c)) {
            // The tag name starts afresh with each start tag; end tags never change it.
            tagName_.assign(1, Lower(c));
            state_ = State::TagName;
        } else {
            state_ = State::Data;
            // Returning before ++pos_ makes Data read the same character again, so "a < b" stays
            // text. Data always advances, so this cannot loop.
            return; // read again as text
        }
        break;
    case State::EndTagOpen:
        if (IsLetter(c))
            state_ = State::EndTag;
        else if (c == '>')
            state_ = State::Data;
        else
            state_ = State::BogusComment;
        break;
    case State::Declaration:
        // "<!--" skips both dashes at once and returns, so commentStart_ is the first character
        // inside the comment.
        if (c == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '-') {
            pos_ += 2;
            commentStart_ = pos_;
            state_ = State::Comment;
            return;
        }
        // "<!>" closes at once; "<!DOCTYPE", or a single '-' not followed by another, becomes a
        // bogus comment that runs to the next '>'.
        state_ = c == '>' ? State::Data : State::BogusComment;
        break;
    case State::TagName:
        if (IsBlank(c))
            state_ = State::BeforeAttributeName;
        else if (c == '/')
            state_ = State::BeforeAttributeName;
        else if (c == '>')
            EndOfStartTag();
        else
            tagName_ += Lower(c);
        break;
    // An end tag's attributes and quotes are ignored; only '>' closes it.
    case State::EndTag:
        if (c == '>')
            state_ = State::Data;
        break;
    case State::BeforeAttributeName:
        if (c == '>') {
            EndOfStartTag();
        } else if (!IsBlank(c) && c != '/') {
            attributeName_.assign(1, Lower(c));
            state_ = State::AttributeName;
        }
        break;
    case State::AttributeName:
        if (IsBlank(c))
            state_ = State::AfterAttributeName;
        else if (c == '/')
            state_ = State::BeforeAttributeName;
        else if (c == '=')
            state_ = State::BeforeAttributeValue;
        else if (c == '>')
            EndOfStartTag();
        else
            attributeName_ += Lower(c);
        break;
    case State::AfterAttributeName:
        if (c == '=') {
            state_ = State::BeforeAttributeValue;
        } else if (c == '>') {
            EndOfStartTag();
        } else if (c == '/') {
            state_ = State::BeforeAttributeName;
        } else if (!IsBlank(c)) {
            attributeName_.assign(1, Lower(c));
            state_ = State::AttributeName;
        }
        break;
    case State::BeforeAttributeValue:
        if (c == '"') {
            state_ = State::DoubleQuoted;
            valueStart_ = pos_ + 1;
        } else if (c == '\'') {
            state_ = State::SingleQuoted;
            valueStart_ = pos_ + 1;
        } else if (c == '>') {
            EndOfStartTag();
        } else if (!IsBlank(c)) {
            state_ = State::Unquoted;
            valueStart_ = pos_;
        }
        break;
    case State::DoubleQuoted:
        // A '>' inside quotes ends nothing; only the matching quote closes the value.
        if (c == '"')
            state_ = State::BeforeAttributeName;
        break;
    case State::SingleQuoted:
        if (c == '\'')
            state_ = State::BeforeAttributeName;
        break;
    // Quotes, '=' and '<' are all part of an unquoted value; only a blank or '>' ends it.
    case State::Unquoted:
        if (IsBlank(c))
            state_ = State::BeforeAttributeName;
        else if (c == '>')
            EndOfStartTag();
        break;
    case State::Comment:
        if (c == '>') {
            // "<!-->" and "<!--->" end at once; otherwise "-->" or "--!>" ends it.
            size_t inside = pos_ - commentStart_;
            bool dashes = inside >= 2 && text_[pos_ - 1] == '-' && text_[pos_ - 2] == '-';
            bool bang = inside >= 3 && text_[pos_ - 1] == '!' && text_[pos_ - 2] == '-' && text_[pos_ - 3] == '-';
            if (inside == 0 || (inside == 1 && text_[pos_ - 1] == '-') || dashes || bang)
                state_ = State::Data;
        }
        break;
    case State::BogusComment:
        if (c == '>')
            state_ = State::Data;
        break;
    case State::RawText:
    case State::EscapableRawText:
        if (c == '<' && EndTagFollows())
            state_ = State::TagOpen; // the '/' and the name follow
        break;
    }
    // Every state advances one character here, except the two early returns above.
    ++pos_;
}
