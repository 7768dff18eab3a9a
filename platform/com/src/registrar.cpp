/*
 * Writes and removes COM registration data. A registry script is tokenised and parsed into a tree
 * of Root and Node entries, with %NAME% replacements applied, before anything is executed.
 * Register then creates the keys and values, and Unregister takes them back out; parse errors come
 * back as "line N: message". Type libraries and their interfaces get fixed keys under
 * HKEY_CLASSES_ROOT from a TypeLibraryDesc. ServerModule hands out class factories for its classes
 * and, for self-registration, runs each class script and the type library step, with the module's
 * own path as the MODULE replacement.
 */
#include "platform/com/registrar.h"

#include "internal.h"
#include "platform/ansi.h"
#include "platform/winerror.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace com {

namespace internal {

// Queries the size first, then reads into a buffer of that size. Values over 1 MiB or of a
// non-string type give nullopt, and a zero-size string value gives an empty string.
std::optional<std::string> ReadRegistryString(HKEY root, const std::string& subKey, const char* valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<std::string> out;
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size <= (1u << 20)) {
        std::string data(size, '\0');
        if (size == 0 || RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                                          &size) == ERROR_SUCCESS) {
            // The second query may report fewer bytes than the first, so only those are kept;
            // trailing terminators are then stripped.
            data.resize(std::min<size_t>(size, data.size()));
            while (!data.empty() && data.back() == '\0')
                data.pop_back();
            out = data;
        }
    }
    // The key is closed on every path that opened it.
    RegCloseKey(key);
    return out;
}

} // namespace internal

namespace {

// ---- registry helpers ----

LONG DeleteTree(HKEY root, const std::string& subKey, int depth)
{
    // Recursion stops at 64 levels, so a very deep tree cannot exhaust the stack.
    if (depth > 64)
        return ERROR_BADKEY;
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(root, subKey.c_str(), 0, KEY_ALL_ACCESS, &key);
    // A key that is already gone counts as deleted, so deleting twice succeeds.
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)
        return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS)
        return rc;
    for (;;) {
        char name[256];
        DWORD size = sizeof name;
        // Index 0 is always read because each deleted subkey shifts the rest down; the loop ends
        // when none are left.
        rc = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc == ERROR_SUCCESS)
            rc = DeleteTree(key, std::string(name, size), depth + 1);
        if (rc != ERROR_SUCCESS) {
            RegCloseKey(key);
            return rc;
        }
    }
    RegCloseKey(key);
    // The key itself is deleted from its parent only after all its subkeys are gone.
    return RegDeleteKeyA(root, subKey.c_str());
}

// True when at least one subkey can be enumerated; values are not counted.
bool HasSubkeys(HKEY key)
{
    char name[256];
    DWORD size = sizeof name;
    return RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

LONG SetString(HKEY key, const char* valueName, const std::string& value)
{
    // The size includes the terminating NUL that c_str provides.
    return RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD(value.size() + 1));
}

// ---- script parsing ----

struct Token {
    // Word covers bare names, flags, type letters and braced GUID names; Quoted is text from '...'
    // with the quotes removed.
    enum Kind { Word, Quoted, Open, Close, Equals } kind;
    std::string text;
    // The line where the token starts, used in error messages.
    int line;
};

struct Node {
    // True for a val entry, which sets a named value on the enclosing key instead of making a key.
    bool isValue = false;
    std::string name;
    int line = 0;
    // NoRemove keeps the key on unregistration. ForceRemove deletes an existing key before
    // registering it. Delete removes the key at registration and is skipped at unregistration.
    bool noRemove = false;
    bool forceRemove = false;
    bool deleteKey = false;
    // Set when a key has '= type value', which becomes its default value; always set for a val
    // entry.
    bool hasValue = false;
    DWORD type = REG_SZ;
    std::string data; // REG_SZ text, REG_DWORD 4 bytes, REG_BINARY bytes
    std::vector<Node> children;
};

// One top-level block: a predefined root key and the entries inside its braces.
struct Root {
    HKEY key;
    std::vector<Node> children;
};

// Thrown by the tokenizer, Substitute and Parser; Parse turns it into E_INVALIDARG with a
// line-prefixed message.
class ScriptError {
public:
    ScriptError(int line, std::string message) : line(line), message(std::move(message)) {}
    int line;
    std::string message;
};

// Length of "{name}" at i when the braces enclose a bare name (no blank, quote, '=' or brace inside),
// else 0: then the brace opens a body.
size_t BracedNameLength(std::string_view s, size_t i)
{
    // Example: at "{ABC} x" it returns 5, covering both braces; "{ A }", "{}" and an unclosed
    // brace give 0.
    size_t j = i + 1;
    while (j < s.size() && s[j] != '}') {
        char c = s[j];
        if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '=' || c == '\'')
            return 0;
        ++j;
    }
    return j < s.size() && j > i + 1 ? j + 1 - i : 0;
}

// Lines are counted from 1, including newlines inside quoted text; a quoted token keeps the line
// where it opened.
std::vector<Token> Tokenize(std::string_view s)
{
    std::vector<Token> out;
    int line = 1;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '{' && BracedNameLength(s, i) > 0) {
            // A bare key named by a GUID in braces: "{6CB53B30-...}".
            size_t n = BracedNameLength(s, i);
            out.push_back({Token::Word, std::string(s.substr(i, n)), line});
            i += n;
        } else if (c == '{' || c == '}' || c == '=') {
            out.push_back({c == '{' ? Token::Open : c == '}' ? Token::Close : Token::Equals, std::string(1, c), line});
            ++i;
        } else if (c == '\'') {
            int start = line;
            std::string text;
            ++i;
            for (;;) {
                if (i >= s.size())
                    throw ScriptError(start, "unterminated quoted text");
                if (s[i] == '\'') {
                    // Two quotes in a row stand for one quote character, so 'it''s' reads as it's.
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        text.push_back('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (s[i] == '\n')
                    ++line;
                text.push_back(s[i++]);
            }
            out.push_back({Token::Quoted, text, start});
        } else {
            size_t start = i;
            // A bare word runs until a blank, brace, '=' or quote, so key{ splits into a Word and
            // an Open.
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '{' && s[i] != '}' &&
                   s[i] != '=' && s[i] != '\'')
                ++i;
            out.push_back({Token::Word, std::string(s.substr(start, i - start)), line});
        }
    }
    return out;
}

// %NAME% replacements inside one token's text; %% is a percent sign.
std::string Substitute(const std::string& text, const ScriptReplacements& table, int line)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Example: in "a%%b" the closing '%' comes right after the first, the empty name gives one
        // '%', and i jumps past it, giving "a%b".
        size_t end = text.find('%', i + 1);
        if (end == std::string::npos)
            throw ScriptError(line, "unpaired '%'");
        std::string name = text.substr(i + 1, end - i - 1);
        if (name.empty()) {
            out.push_back('%');
        } else {
            bool found = false;
            // Names match case-insensitively, and the first matching table entry is used.
            for (const auto& [k, v] : table)
                if (ansi::EqualNoCase(k, name)) {
                    out += v;
                    found = true;
                    break;
                }
            if (!found)
                throw ScriptError(line, "unknown replacement %" + name + "%");
        }
        i = end;
    }
    return out;
}

// Recursive-descent parser over the token list; pos_ is the next token to read and depth_ the
// current brace nesting.
class Parser {
public:
    Parser(std::vector<Token> tokens, const ScriptReplacements& table) : t_(std::move(tokens)), table_(table) {}

    std::vector<Root> Parse()
    {
        std::vector<Root> roots;
        // The top level is any number of blocks, each a root name, '{' and a body.
        while (pos_ < t_.size()) {
            const Token& name = Next();
            if (name.kind != Token::Word)
                throw ScriptError(name.line, "a root key expected");
            // Short and long root names are both accepted, case-insensitively.
            HKEY key = RootKey(name.text);
            if (!key)
                throw ScriptError(name.line, "unknown root key '" + name.text + "'");
            Expect(Token::Open, "'{'");
            roots.push_back({key, Body()});
        }
        return roots;
    }

private:
    static HKEY RootKey(const std::string& n)
    {
        if (ansi::EqualNoCase(n, "HKCR") || ansi::EqualNoCase(n, "HKEY_CLASSES_ROOT"))
            return HKEY_CLASSES_ROOT;
        if (ansi::EqualNoCase(n, "HKCU") || ansi::EqualNoCase(n, "HKEY_CURRENT_USER"))
            return HKEY_CURRENT_USER;
        if (ansi::EqualNoCase(n, "HKLM") || ansi::EqualNoCase(n, "HKEY_LOCAL_MACHINE"))
            return HKEY_LOCAL_MACHINE;
        if (ansi::EqualNoCase(n, "HKU") || ansi::EqualNoCase(n, "HKEY_USERS"))
            return HKEY_USERS;
        return nullptr;
    }
    const Token& Next()
    {
        if (pos_ >= t_.size())
            throw ScriptError(t_.empty() ? 1 : t_.back().line, "unexpected end of script");
        return t_[pos_++];
    }
    bool Peek(Token::Kind k) const { return pos_ < t_.size() && t_[pos_].kind == k; }
    void Expect(Token::Kind k, const char* what)
    {
        const Token& tok = Next();
        if (tok.kind != k)
            throw ScriptError(tok.line, std::string(what) + " expected");
    }
    // Names go through Substitute. A bare word that substitutes to nothing is an error, while a
    // quoted name may be empty.
    std::string Name(const Token& tok)
    {
        if (tok.kind != Token::Word && tok.kind != Token::Quoted)
            throw ScriptError(tok.line, "a name expected");
        std::string n = Substitute(tok.text, table_, tok.line);
        if (n.empty() && tok.kind == Token::Word)
            throw ScriptError(tok.line, "a name expected");
        return n;
    }
    // '=' already read: <type> <value>
    void Value(Node& n)
    {
        // Both tokens are consumed before either is checked.
        const Token& type = Next();
        const Token& value = Next();
        if (type.kind != Token::Word || type.text.size() != 1)
            throw ScriptError(type.line, "a value type (s, d or b) expected");
        if (value.kind != Token::Word && value.kind != Token::Quoted)
            throw ScriptError(value.line, "a value expected");
        std::string text = Substitute(value.text, table_, value.line);
        n.hasValue = true;
        // Type letters are case-insensitive.
        switch (std::tolower(static_cast<unsigned char>(type.text[0]))) {
        case 's':
            n.type = REG_SZ;
            n.data = text;
            break;
        case 'd': {
            char* end = nullptr;
            errno = 0;
            // Base 0 accepts decimal, 0x hex and leading-zero octal; e.g. "0x10" gives 16.
            unsigned long long v = std::strtoull(text.c_str(), &end, 0);
            // strtoull would quietly negate a leading minus, so it is refused explicitly, along
            // with trailing characters, range errors and values over 32 bits.
            if (text.empty() || *end || errno || v > 0xFFFFFFFFull || text[0] == '-')
                throw ScriptError(value.line, "a number expected for a d value");
            uint32_t d = uint32_t(v);
            n.type = REG_DWORD;
            // The four bytes are stored in the host's byte order.
            n.data.assign(reinterpret_cast<const char*>(&d), 4);
            break;
        }
        case 'b': {
            if (text.size() % 2)
                throw ScriptError(value.line, "hex byte pairs expected for a b value");
            n.type = REG_BINARY;
            for (size_t i = 0; i < text.size(); i += 2) {
                // Example: "0A1F" gives the bytes 0x0A and 0x1F; odd lengths and non-hex
                // characters are errors.
                int hi = detail::HexDigit(text[i]), lo = detail::HexDigit(text[i + 1]);
                if (hi < 0 || lo < 0)
                    throw ScriptError(value.line, "hex byte pairs expected for a b value");
                n.data.push_back(char(hi * 16 + lo));
            }
            break;
        }
        default:
            throw ScriptError(type.line, "a value type (s, d or b) expected");
        }
    }
    std::vector<Node> Body()
    {
        // Nesting beyond 32 levels is refused, and the error names the line of the '{' just read.
        if (++depth_ > kMaxDepth)
            throw ScriptError(pos_ ? t_[pos_ - 1].line : 1, "keys nested too deeply");
        std::vector<Node> items = BodyItems();
        --depth_;
        return items;
    }
    std::vector<Node> BodyItems()
    {
        std::vector<Node> items;
        for (;;) {
            const Token& tok = Next();
            if (tok.kind == Token::Close)
                return items;
            Node n;
            n.line = tok.line;
            const Token* cur = &tok;
            // A val entry has the form: val name = type value.
            if (cur->kind == Token::Word && ansi::EqualNoCase(cur->text, "val")) {
                n.isValue = true;
                n.name = Name(Next());
                Expect(Token::Equals, "'='");
                Value(n);
                items.push_back(std::move(n));
                continue;
            }
            // Flag words are taken until one is not a flag. That word, or a quoted token, is the
            // name, so a key literally called NoRemove, Delete or val must be quoted.
            while (cur->kind == Token::Word) {
                if (ansi::EqualNoCase(cur->text, "NoRemove"))
                    n.noRemove = true;
                else if (ansi::EqualNoCase(cur->text, "ForceRemove"))
                    n.forceRemove = true;
                else if (ansi::EqualNoCase(cur->text, "Delete"))
                    n.deleteKey = true;
                else
                    break;
                cur = &Next();
            }
            n.name = Name(*cur);
            // An optional default value, then an optional child block; a key with neither is still
            // created when registering.
            if (Peek(Token::Equals)) {
                ++pos_;
                Value(n);
            }
            if (Peek(Token::Open)) {
                ++pos_;
                n.children = Body();
            }
            items.push_back(std::move(n));
        }
    }

    static constexpr int kMaxDepth = 32;
    std::vector<Token> t_;
    const ScriptReplacements& table_;
    size_t pos_ = 0;
    int depth_ = 0;
};

// ---- execution ----

LONG SetValue(HKEY key, const char* name, const Node& n)
{
    // REG_SZ data gets one extra byte for the string's terminator; DWORD and binary data are
    // written exactly as stored.
    return RegSetValueExA(key, name, 0, n.type, reinterpret_cast<const BYTE*>(n.data.data()),
                          DWORD(n.data.size() + (n.type == REG_SZ ? 1 : 0)));
}

// Entries are applied in script order, and the first failure stops the rest.
LONG Register(HKEY parent, const Node& n)
{
    if (n.isValue)
        return SetValue(parent, n.name.c_str(), n);
    // A Delete key is removed with its subtree and not recreated.
    if (n.deleteKey)
        return DeleteTree(parent, n.name, 0);
    // ForceRemove clears any existing key, so the result holds only what the script lists.
    if (n.forceRemove)
        if (LONG rc = DeleteTree(parent, n.name, 0); rc != ERROR_SUCCESS)
            return rc;
    HKEY key = nullptr;
    // Creates the key, or opens it if it exists, keeping its other contents.
    LONG rc = RegCreateKeyExA(parent, n.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (n.hasValue)
        rc = SetValue(key, nullptr, n);
    // Children are skipped once rc shows a failure, and the key is still closed.
    for (const Node& c : n.children) {
        if (rc != ERROR_SUCCESS)
            break;
        rc = Register(key, c);
    }
    RegCloseKey(key);
    return rc;
}

LONG Unregister(HKEY parent, const Node& n)
{
    if (n.isValue) {
        LONG rc = RegDeleteValueA(parent, n.name.c_str());
        // A value that is already missing counts as removed.
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    // Delete keys were removed during registration, so there is nothing to undo.
    if (n.deleteKey)
        return ERROR_SUCCESS;
    // ForceRemove without NoRemove drops the whole subtree, including content the script does not
    // list.
    if (n.forceRemove && !n.noRemove)
        return DeleteTree(parent, n.name, 0);
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(parent, n.name.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)
        return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS)
        return rc;
    for (const Node& c : n.children) {
        rc = Unregister(key, c);
        if (rc != ERROR_SUCCESS)
            break;
    }
    // The key is kept when marked NoRemove or when subkeys remain after its children are removed,
    // such as keys written by others; values alone don't keep it.
    bool keep = n.noRemove || HasSubkeys(key);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return rc;
    return keep ? ERROR_SUCCESS : RegDeleteKeyA(parent, n.name.c_str());
}

// roots is assigned only when the whole script parses.
HRESULT Parse(std::string_view script, const ScriptReplacements& table, std::vector<Root>& roots, std::string* error)
{
    try {
        roots = Parser(Tokenize(script), table).Parse();
    } catch (const ScriptError& e) {
        if (error)
            *error = "line " + std::to_string(e.line) + ": " + e.message;
        return E_INVALIDARG;
    }
    return S_OK;
}

// The whole script is parsed before the registry is touched, so a syntax error changes nothing. A
// registry error stops midway and leaves earlier changes in place.
HRESULT Run(std::string_view script, const ScriptReplacements& table, bool registering, std::string* error)
{
    std::vector<Root> roots;
    if (HRESULT hr = Parse(script, table, roots, error); FAILED(hr))
        return hr;
    for (const Root& r : roots)
        for (const Node& n : r.children) {
            LONG rc = registering ? Register(r.key, n) : Unregister(r.key, n);
            if (rc != ERROR_SUCCESS) {
                // The message names the top-level entry of the root block, even when the failure
                // was in a nested key.
                if (error)
                    *error = "registry error " + std::to_string(rc) + " at key '" + n.name + "'";
                return HRESULT_FROM_WIN32(DWORD(rc));
            }
        }
    return S_OK;
}

// Major and minor in hex, e.g. 1 and 10 give "1.a".
std::string VersionKey(const TypeLibraryDesc& lib)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%x.%x", lib.major, lib.minor);
    return buf;
}

} // namespace

// Parses only, so a script can be checked without touching the registry.
HRESULT CheckRegistryScript(std::string_view script, const ScriptReplacements& replacements, std::string* error)
{
    std::vector<Root> roots;
    return Parse(script, replacements, roots, error);
}

LONG DeleteKeyTree(HKEY root, std::string_view subKey) { return DeleteTree(root, std::string(subKey), 0); }

HRESULT RegisterScript(std::string_view script, const ScriptReplacements& replacements, std::string* error)
{
    return Run(script, replacements, true, error);
}

HRESULT UnregisterScript(std::string_view script, const ScriptReplacements& replacements, std::string* error)
{
    return Run(script, replacements, false, error);
}

// Writes under HKEY_CLASSES_ROOT the key TypeLib\{libid}\{version} with its FLAGS, HELPDIR and
// {lcid}\win64 subkeys. Then, for each interface, it writes the interface name, proxy class and
// TypeLib link.
HRESULT RegisterTypeLibrary(const TypeLibraryDesc& lib, std::string_view modulePath)
{
    const std::string libKey = "TypeLib\\" + GuidToString(lib.libid) + "\\" + VersionKey(lib);
    std::string module(modulePath);
    // HELPDIR is the module path up to its last '/', e.g. "a/b/c.so" gives "a/b"; a path without
    // '/' gives an empty folder.
    std::string folder = module.substr(0, module.find_last_of('/') == std::string::npos ? 0 : module.find_last_of('/'));
    char lcid[16];
    std::snprintf(lcid, sizeof lcid, "%x", unsigned(lib.lcid));
    struct Entry {
        std::string key;
        const char* value;
        std::string data;
    };
    // The library's default value is its help string, or its name when the help string is empty.
    std::vector<Entry> entries = {
        {libKey, nullptr, lib.helpString.empty() ? lib.name : lib.helpString},
        {libKey + "\\FLAGS", nullptr, "0"},
        {libKey + "\\HELPDIR", nullptr, folder},
        {libKey + "\\" + lcid + "\\win64", nullptr, module},
    };
    for (const InterfaceDesc& i : lib.interfaces) {
        std::string key = "Interface\\" + GuidToString(i.iid);
        entries.push_back({key, nullptr, i.name});
        // The proxy class automation uses for dispatch-only and for dual interfaces.
        entries.push_back(
            {key + "\\ProxyStubClsid32", nullptr,
             i.dispinterface ? "{00020420-0000-0000-C000-000000000046}" : "{00020424-0000-0000-C000-000000000046}"});
        entries.push_back({key + "\\TypeLib", nullptr, GuidToString(lib.libid)});
        // Same key as the entry above: its default value holds the library id and its Version
        // value the version.
        entries.push_back({key + "\\TypeLib", "Version", VersionKey(lib)});
    }
    // Entries are written in order, and the first failure returns; entries already written stay.
    for (const Entry& e : entries) {
        HKEY key = nullptr;
        LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, e.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
        if (rc == ERROR_SUCCESS) {
            rc = SetString(key, e.value, e.data);
            RegCloseKey(key);
        }
        if (rc != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(DWORD(rc));
    }
    return S_OK;
}

HRESULT UnregisterTypeLibrary(const TypeLibraryDesc& lib)
{
    const std::string libId = GuidToString(lib.libid);
    for (const InterfaceDesc& i : lib.interfaces) {
        std::string key = "Interface\\" + GuidToString(i.iid);
        // Only interface keys that still name this library: another library may have taken the IID over.
        auto owner = internal::ReadRegistryString(HKEY_CLASSES_ROOT, key + "\\TypeLib");
        if (owner && ansi::EqualNoCase(*owner, libId))
            if (LONG rc = DeleteTree(HKEY_CLASSES_ROOT, key, 0); rc != ERROR_SUCCESS)
                return HRESULT_FROM_WIN32(DWORD(rc));
    }
    // The version key goes after the interfaces; other versions of the same library are left
    // alone.
    if (LONG rc = DeleteTree(HKEY_CLASSES_ROOT, "TypeLib\\" + libId + "\\" + VersionKey(lib), 0); rc != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(DWORD(rc));
    // The library key, and the two collections when nothing else is left in them.
    for (const std::string& parent : {"TypeLib\\" + libId, std::string("TypeLib"), std::string("Interface")}) {
        // The library key is checked first, so removing it can leave TypeLib empty for the next
        // step.
        HKEY key = nullptr;
        // Missing parents are skipped, and a failed delete here does not change the result.
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, parent.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            continue;
        bool empty = !HasSubkeys(key);
        RegCloseKey(key);
        if (empty)
            RegDeleteKeyA(HKEY_CLASSES_ROOT, parent.c_str());
    }
    return S_OK;
}

// The type library and resources are kept as pointers, not copied, so they must outlive the
// module; typeLibrary may be null.
ServerModule::ServerModule(std::vector<ClassRegistration> classes, const TypeLibraryDesc* typeLibrary,
                           const ModuleResources* resources)
    : classes_(std::move(classes)), typeLibrary_(typeLibrary), resources_(resources)
{}

// Each call makes a new factory bound to the class's create function and this module. Unknown
// classes give CLASS_E_CLASSNOTAVAILABLE, and *out stays null.
HRESULT ServerModule::GetClassObject(REFCLSID clsid, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    for (const ClassRegistration& c : classes_)
        if (c.clsid == clsid) {
            ComPtr<IClassFactory> f;
            HRESULT hr = Object<IClassFactory>::Create<ClassFactory>(nullptr, IID_IClassFactory, f.ReceiveVoid(),
                                                                     c.create, this);
            // The factory is returned through QueryInterface, so riid decides which interface is
            // handed back.
            return SUCCEEDED(hr) ? f->QueryInterface(riid, out) : hr;
        }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Asks dladdr which loaded file contains this object's address; an empty string means none was
// found.
std::string ServerModule::ModulePath() const
{
    Dl_info info{};
    if (dladdr(this, &info) && info.dli_fname)
        return info.dli_fname;
    return {};
}

// Class scripts run first and stop at the first failure, then the type library is registered;
// MODULE in the scripts is replaced by the module path.
HRESULT ServerModule::RegisterServer()
{
    std::string path = ModulePath();
    ScriptReplacements table = {{"MODULE", path}};
    for (const ClassRegistration& c : classes_)
        if (c.registryScript && FAILED(RegisterScript(c.registryScript, table)))
            return SELFREG_E_CLASS;
    if (typeLibrary_ && FAILED(RegisterTypeLibrary(*typeLibrary_, path)))
        return SELFREG_E_TYPELIB;
    return S_OK;
}

// Unlike registration, this keeps going after failures. The type library goes first, then every
// class script, so a class failure overrides a type library failure in the result.
HRESULT ServerModule::UnregisterServer()
{
    HRESULT result = S_OK;
    if (typeLibrary_ && FAILED(UnregisterTypeLibrary(*typeLibrary_)))
        result = SELFREG_E_TYPELIB;
    ScriptReplacements table = {{"MODULE", ModulePath()}};
    for (const ClassRegistration& c : classes_)
        if (c.registryScript && FAILED(UnregisterScript(c.registryScript, table)))
            result = SELFREG_E_CLASS;
    return result;
}

} // namespace com
