// The PG text format: named blocks with named, typed parameters and optional child blocks,
// for example  WINDOW(NAME=INFO, TYPE=HTML) { position(X=10, Y=20); }
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// One parameter of a block.
class PGParam {
public:
    enum Type : int32_t { None = -1, String = 0, Integer = 1, Real = 2 };

    PGParam() = default;
    // Copies the name, the type and the value of that type only.
    PGParam(const PGParam& other);
    PGParam& operator=(const PGParam& other);
    PGParam(PGParam&&) noexcept = default;
    PGParam& operator=(PGParam&&) noexcept = default;
    virtual ~PGParam() = default;

    std::string name;
    Type type = None;
    std::string strValue;
    int intValue = 0;
    float floatValue = 0.0f;
};

// One block: its parameters and children in text order, and its name as written.
class PGObject {
public:
    PGObject() = default;
    PGObject(const PGObject&) = default;
    PGObject& operator=(const PGObject&) = default;
    PGObject(PGObject&&) noexcept = default;
    PGObject& operator=(PGObject&&) noexcept = default;
    virtual ~PGObject() = default;

    std::vector<PGParam> params;
    std::vector<PGObject> children;
    std::string name;
};

// The parse error, thrown by value.
class exception_readPG : public std::exception {
public:
    exception_readPG(int row, std::string message) : row(row), message(std::move(message)) {}
    const char* what() const noexcept override { return message.c_str(); }

    int reserved = 0;
    int row = 0;
    std::string message;
};

// Blocks may nest this deep; one level more is a parse error ("Nesting too deep"), so a hostile
// text cannot exhaust the stack.
constexpr int kMaxPGDepth = 256;

// Parses a whole text and appends its top-level blocks to `objects`. Throws exception_readPG on
// the first error; blocks completed before it stay in the list.
void ReadPG(const char* text, std::vector<PGObject>& objects);
// The same over a buffer that need not be NUL-terminated (a NUL byte is an ordinary character).
void ReadPG(std::string_view text, std::vector<PGObject>& objects);

// Parses a parameter-only text ("(A=1, B=x)" or "A=1, B=x"): 0, or -1 with `params` emptied.
int ReadPGParamText(std::vector<PGParam>& params, const char* text);
int ReadPGParamText(std::vector<PGParam>& params, std::string_view text);

// First block (parameter) whose upper-cased name equals the upper-cased `name`, or null.
const PGObject* FindPGObject(const std::vector<PGObject>& objects, std::string_view name);
PGObject* FindPGObject(std::vector<PGObject>& objects, std::string_view name);
const PGParam* FindPGParam(const PGObject& object, std::string_view name);

// Extractors over a block's parameters; outputs not found keep the caller's presets
// (GetUrlParam empties `url` first).
void GetGlobeParams(const PGObject& object, int& globe, float& lat, float& lon, float& dist);
void GetUrlParam(const PGObject& object, std::string& url);
void GetPositionParams(const PGObject& object, int& x, int& y, int& width, int& height);
void GetColorParams(const PGObject& object, int& r, int& g, int& b);
