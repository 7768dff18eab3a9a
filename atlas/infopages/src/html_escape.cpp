// Escaping of outside values for each place of a page.
#include "infopages/html_escape.h"

#include <cstdio>

namespace {

bool IsPlain(unsigned char c)
{
    // Letters, digits and the upper half of Windows-1252, which no tokenizer treats specially.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

void Numeric(std::string& out, unsigned char c)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "&#%u;", unsigned(c));
    out += buffer;
}

// The characters that can end or start markup, as references.
bool Entity(std::string& out, char c)
{
    switch (c) {
    case '&':
        out += "&amp;";
        return true;
    case '<':
        out += "&lt;";
        return true;
    case '>':
        out += "&gt;";
        return true;
    case '"':
        out += "&quot;";
        return true;
    case '\'':
        out += "&#39;";
        return true;
    case '`':
        out += "&#96;";
        return true;
    default:
        return false;
    }
}

std::string Text(std::string_view value, bool breaks)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (Entity(out, c))
            continue;
        if (breaks && (c == '\r' || c == '\n')) {
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i; // a Windows line break is one break
            out += "<br>";
            continue;
        }
        out += c;
    }
    return out;
}

std::string Attribute(std::string_view value, bool quoted)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        auto u = static_cast<unsigned char>(c);
        if (!quoted) {
            // Without quotes a blank, '>' or '=' would end or split the value.
            if (IsPlain(u))
                out += c;
            else
                Numeric(out, u);
        } else if (c == '\r' || c == '\n') {
            Numeric(out, u);
        } else if (!Entity(out, c)) {
            out += c;
        }
    }
    return out;
}

// Escapes of the script and style languages: every character but letters and digits, written
// with the language's own escape form (`format` takes the byte).
std::string EscapeAllButPlain(std::string_view value, const char* format)
{
    std::string out;
    for (char c : value) {
        auto u = static_cast<unsigned char>(c);
        if (IsPlain(u)) {
            out += c;
            continue;
        }
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, format, unsigned(u));
        out += buffer;
    }
    return out;
}

std::string Script(std::string_view value) { return EscapeAllButPlain(value, "\\x%02x"); }

std::string Style(std::string_view value) { return EscapeAllButPlain(value, "\\%x "); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t k = 0; k < prefix.size(); ++k) {
        char c = text[k];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != prefix[k])
            return false;
    }
    return true;
}

// An address that cannot name a scheme: every colon is escaped, except that of a web address's
// own scheme at the very start of the attribute's value.
std::string WithoutScheme(std::string_view value, bool valueStart)
{
    size_t keep = 0;
    if (valueStart && StartsWithNoCase(value, "http:"))
        keep = 5;
    else if (valueStart && StartsWithNoCase(value, "https:"))
        keep = 6;
    std::string out(value.substr(0, keep));
    for (char c : value.substr(keep)) {
        if (c == ':')
            out += "%3A";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string EscapeForPlace(std::string_view value, const HtmlPosition& at)
{
    switch (at.place) {
    case HtmlPlace::Text:
        return Text(value, true);
    case HtmlPlace::EscapableText:
    case HtmlPlace::Comment:
        return Text(value, false);
    case HtmlPlace::InTag: {
        // Between '<' and '>' even a letter would become part of a name.
        std::string out;
        for (char c : value)
            Numeric(out, static_cast<unsigned char>(c));
        return out;
    }
    case HtmlPlace::AttributeValue:
        return Attribute(value, at.quoted);
    case HtmlPlace::UrlValue:
        return Attribute(WithoutScheme(value, at.valueStart), at.quoted);
    case HtmlPlace::Script:
    case HtmlPlace::ScriptValue:
        return Script(value);
    case HtmlPlace::Style:
    case HtmlPlace::StyleValue:
        return Style(value);
    }
    return Text(value, true);
}
