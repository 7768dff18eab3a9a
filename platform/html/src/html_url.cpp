// Program-form and host-form URLs, and link resolution as the browser engine does it.
#include "platform/html_url.h"

#include "platform/ansi.h"

#include <cctype>

namespace html {
namespace {

// Each byte reaches std::tolower as unsigned char, so bytes above 0x7F are never passed as
// negative values.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The scheme of a URL in lower case, or "" when it has none (a path, or a drive letter).
std::string SchemeOf(std::string_view url)
{
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return {}; // "D:..." is a drive, not a scheme
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return {};
    }
    return Lower(url.substr(0, colon));
}

bool IsPathScheme(const std::string& scheme) { return scheme == "file" || scheme == kRelativeScheme; }

// The characters a path keeps unescaped. '%', '?', '#' and space are not among them, so "a#b.htm"
// encodes as "a%23b.htm" and stays part of the path when the URL is split later.
bool Allowed(unsigned char c)
{
    if (std::isalnum(c))
        return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/':
        return true;
    default:
        return false;
    }
}

// The text is converted from Windows-1252 to UTF-8 first, then each byte outside Allowed becomes
// an upper-case escape: "a b" gives "a%20b", and the single byte 0xE9 gives "%C3%A9".
std::string Encode(std::string_view cp1252Path)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string utf8 = ansi::ToUtf8(cp1252Path);
    std::string out;
    out.reserve(utf8.size());
    for (unsigned char c : utf8) {
        if (Allowed(c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decoded Windows-1252 text of an escaped URL part.
std::optional<std::string> DecodePart(std::string_view part)
{
    // Escapes become bytes, which are read as UTF-8 and converted back to Windows-1252.
    auto bytes = PercentDecode(part);
    if (!bytes)
        return std::nullopt;
    return ansi::FromUtf8(*bytes);
}

// Splits "scheme://authority/path?query#fragment" of a path scheme into its path and the rest.
struct PathUrl {
    std::string scheme;
    std::string path;   // escaped, starting with '/'
    std::string suffix; // "?..." and "#...", escaped
};

std::optional<PathUrl> SplitPathUrl(std::string_view url)
{
    PathUrl out;
    out.scheme = SchemeOf(url);
    if (!IsPathScheme(out.scheme))
        return std::nullopt;
    std::string_view rest = url.substr(out.scheme.size() + 1);
    if (rest.substr(0, 2) != "//")
        return std::nullopt;
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    if (slash != 0)
        return std::nullopt; // a host name: not a local file
    // The split is made on escaped text, so an encoded "%23" in a file name is not taken for a
    // fragment.
    size_t end = rest.find_first_of("?#");
    out.path = std::string(rest.substr(0, end));
    if (end != std::string_view::npos)
        out.suffix = std::string(rest.substr(end));
    return out;
}

bool IsDrivePath(std::string_view decoded) // "/D:" or "/D:/..."
{
    return decoded.size() >= 3 && decoded[0] == '/' && std::isalpha(static_cast<unsigned char>(decoded[1])) &&
           decoded[2] == ':' && (decoded.size() == 3 || decoded[3] == '/');
}

// A decoded path that starts with two separators names a network share, which is never local.
bool IsShareForm(std::string_view decoded)
{
    return decoded.size() >= 2 && (decoded[0] == '/' || decoded[0] == '\\') &&
           (decoded[1] == '/' || decoded[1] == '\\');
}

// Windows form of a decoded path of a path scheme.
std::string WindowsForm(const std::string& scheme, std::string decoded)
{
    // A native path such as "/home/me/a.htm" stays as it is; a drive path "/D:/DATA/a.htm" gives
    // "D:\DATA\a.htm", and every relative path loses its leading slash and gets backslashes,
    // "/HTML/a.htm" giving "HTML\a.htm".
    if (scheme == "file" && !IsDrivePath(decoded))
        return decoded; // a native path keeps its slashes
    if (!decoded.empty() && decoded[0] == '/')
        decoded.erase(0, 1);
    for (char& c : decoded)
        if (c == '/')
            c = '\\';
    return decoded;
}

// RFC 3986 section 5.2.4.
std::string RemoveDotSegments(std::string_view path)
{
    // "/a/b/../c" copies "/a" and "/b", then "/../c" drops the last segment and leaves "/c",
    // giving "/a/c". A ".." above the top removes nothing, so "/../x" gives "/x".
    std::string out;
    std::string in(path);
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0)
            in.erase(0, 3);
        else if (in.rfind("./", 0) == 0)
            in.erase(0, 2);
        else if (in.rfind("/./", 0) == 0)
            in.erase(0, 2);
        else if (in == "/.")
            in = "/";
        else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // A segment runs from its leading slash to the next slash; searching from 1 keeps that
            // leading slash with it.
            size_t next = in.find('/', 1);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

// What a browser escapes in a link before resolving it.
std::string EscapeHref(std::string_view href)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : href) {
        // Controls, space, bytes from 0x7F up and a few delimiters are escaped byte by byte, so a
        // raw Windows-1252 byte 0xE9 becomes "%E9"; an existing '%' passes unchanged and keeps its
        // escape.
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}' ||
            c == '|' || c == '^') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

} // namespace

std::optional<std::string> PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // A raw NUL is refused as well as "%00". "%41" gives "A", while "%4" at the end and "%zz" give
    // nullopt.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0')
            return std::nullopt;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = HexValue(text[i + 1]);
        int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        char c = char(hi * 16 + lo);
        if (c == 0)
            return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

std::optional<std::string> ToHostUrl(std::string_view programUrl)
{
    if (programUrl.empty() || programUrl.size() > kMaxUrlLength || programUrl.find('\0') != std::string_view::npos)
        return std::nullopt; // no path or address holds a NUL
    // Web and about addresses pass unchanged.
    std::string scheme = SchemeOf(programUrl);
    if (scheme == "http" || scheme == "https" || scheme == "about")
        return std::string(programUrl);
    if (IsPathScheme(scheme)) {
        // A local URL given by the program is taken through its path, so that its host form is ours.
        auto path = ToProgramUrl(programUrl);
        if (!path || !SchemeOf(*path).empty())
            return std::nullopt;
        return ToHostUrl(*path);
    }
    // Any other scheme is refused.
    if (!scheme.empty())
        return std::nullopt;
    std::string path(programUrl);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::string out;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        if (path.size() > 2 && path[2] != '/')
            return std::nullopt; // "D:name" (relative to a drive's current folder) has no meaning here
        out = "file:///" + std::string(1, path[0]) + ":" + Encode(path.substr(2));
    } else if (path.rfind("//", 0) == 0) {
        return std::nullopt; // a network share
    } else if (path[0] == '/') {
        out = "file://" + Encode(path);
    } else {
        out = std::string(kRelativeScheme) + ":///" + Encode(path);
    }
    // Escaping can grow one Windows-1252 byte to as many as nine characters, so the limit is
    // checked again on the result.
    if (out.size() > kMaxUrlLength)
        return std::nullopt;
    return out;
}

std::optional<std::string> ToProgramUrl(std::string_view hostUrl, std::string_view documentHostUrl)
{
    if (hostUrl.empty() || hostUrl.size() > kMaxUrlLength || documentHostUrl.size() > kMaxUrlLength ||
        hostUrl.find('\0') != std::string_view::npos || documentHostUrl.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string scheme = SchemeOf(hostUrl);
    if (scheme == "http" || scheme == "https" || scheme == "about")
        return std::string(hostUrl);
    auto url = SplitPathUrl(hostUrl);
    if (!url)
        return std::nullopt;
    // The query and fragment are decoded as a whole; a bad escape there refuses the whole URL.
    auto suffix = DecodePart(url->suffix);
    if (!suffix)
        return std::nullopt;
    if (auto doc = SplitPathUrl(documentHostUrl); doc && doc->scheme == url->scheme) {
        // The folder keeps its trailing slash: a document at "/D:/DATA/HTML/index.htm" gives
        // "/D:/DATA/HTML/", and the prefix test runs on escaped text.
        std::string folder = doc->path.substr(0, doc->path.rfind('/') + 1);
        if (url->path.size() >= folder.size() && url->path.compare(0, folder.size(), folder) == 0) {
            auto tail = DecodePart(std::string_view(url->path).substr(folder.size()));
            auto folderText = DecodePart(folder.substr(0, folder.size() - 1));
            if (!tail || !folderText || IsShareForm(*folderText))
                return std::nullopt;
            std::string windowsFolder = WindowsForm(url->scheme, *folderText);
            if (url->scheme == kRelativeScheme && windowsFolder.empty())
                return *tail + *suffix; // no base: as the page wrote it
            return windowsFolder + "\\" + *tail + *suffix;
        }
    }
    auto path = DecodePart(url->path);
    if (!path || IsShareForm(*path))
        return std::nullopt;
    return WindowsForm(url->scheme, *path) + *suffix;
}

std::optional<std::string> ResolveHref(std::string_view hrefText, std::string_view documentHostUrl)
{
    // The link is escaped before anything else, so the scheme test and the assembly below work on
    // the text the result is built from.
    std::string href = EscapeHref(hrefText);
    std::optional<std::string> out;
    if (!SchemeOf(href).empty()) {
        out = href;
    } else {
        std::string base(documentHostUrl);
        std::string baseScheme = SchemeOf(base);
        if (baseScheme.empty())
            return std::nullopt;
        size_t authorityStart = baseScheme.size() + 1;
        if (base.compare(authorityStart, 2, "//") != 0)
            return std::nullopt; // about:blank and the like have no path to resolve against
        size_t pathStart = base.find('/', authorityStart + 2);
        std::string prefix = base.substr(0, pathStart == std::string::npos ? base.size() : pathStart);
        std::string basePath = pathStart == std::string::npos ? "/" : base.substr(pathStart);
        std::string baseNoFragment = base.substr(0, base.find('#'));
        basePath = basePath.substr(0, basePath.find_first_of("?#"));
        // An empty link resolves to the base without its fragment, "#x" to that plus "#x", and
        // "//h/p" borrows only the base's scheme.
        if (href.empty())
            out = baseNoFragment;
        else if (href[0] == '#')
            out = baseNoFragment + href;
        else if (href.rfind("//", 0) == 0)
            out = baseScheme + ":" + href;
        else {
            size_t end = href.find_first_of("?#");
            std::string hrefPath = href.substr(0, end);
            std::string hrefSuffix = end == std::string::npos ? "" : href.substr(end);
            std::string merged;
            // A link that is only "?q" keeps the base path and replaces its query.
            if (hrefPath.empty())
                merged = basePath;
            else if (hrefPath[0] == '/')
                merged = hrefPath;
            else
                merged = basePath.substr(0, basePath.rfind('/') + 1) + hrefPath;
            out = prefix + RemoveDotSegments(merged) + hrefSuffix;
        }
    }
    // An absolute link is measured against the limit too.
    if (out->size() > kMaxUrlLength)
        return std::nullopt;
    return out;
}

// file, x-atlas-relative and about URLs are local; every other URL, schemeless text included, is
// remote, and only an empty URL has no origin.
Origin OriginOf(std::string_view hostUrl)
{
    if (hostUrl.empty())
        return Origin::None;
    std::string scheme = SchemeOf(hostUrl);
    if (IsPathScheme(scheme) || scheme == "about")
        return Origin::Local;
    return Origin::Remote;
}

} // namespace html
