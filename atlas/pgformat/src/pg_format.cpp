/*
 * Implements the parameter side of the PG format. It copies parameters, parses parameter-only text
 * and looks up blocks and parameters by name, ignoring case. It also fills typed outputs from a
 * block's parameters. ReadPGParamText runs a PGReader through pggrammar::Grammar with a ParamSink,
 * which appends each parameter to the caller's vector as it is read, so an error has to clear that
 * vector. Lookups and extractors compare names after ansi::ToUpper, so "lat" matches "LAT".
 */
#include "pgformat/pg_format.h"
#include "pgformat/pg_tokenizer.h"

#include "pg_grammar.h"

#include "platform/ansi.h"

// Copies only the value field that matches the type; the other value fields keep their defaults.
// For example, a copied Integer parameter has an empty strValue, and a None parameter copies just
// its name.
PGParam::PGParam(const PGParam& other) : name(other.name), type(other.type)
{
    switch (type) {
    case String:
        strValue = other.strValue;
        break;
    case Integer:
        intValue = other.intValue;
        break;
    case Real:
        floatValue = other.floatValue;
        break;
    default:
        break;
    }
}

PGParam& PGParam::operator=(const PGParam& other)
{
    if (this != &other) {
        // Builds a complete copy first, so if a string copy throws, *this is left unchanged. It
        // then takes the copy over with the defaulted move assignment.
        PGParam copy(other);
        *this = std::move(copy);
    }
    return *this;
}

namespace {

class ParamSink {
public:
    explicit ParamSink(std::vector<PGParam>& params) : params_(params) {}

    // Any token kind other than integer or real is stored as a String, copied from the token's
    // text slice. The parameter therefore outlives the reader's buffer; for example, B=x gives
    // strValue "x".
    void Param(std::string_view name, const PGToken& value)
    {
        PGParam& param = params_.emplace_back();
        param.name.assign(name.data(), name.size());
        switch (value.kind) {
        case PGTokInt:
            param.type = PGParam::Integer;
            param.intValue = value.intValue;
            break;
        case PGTokReal:
            param.type = PGParam::Real;
            param.floatValue = value.floatValue;
            break;
        default:
            param.type = PGParam::String;
            param.strValue.assign(value.text.data(), value.text.size());
            break;
        }
    }

private:
    std::vector<PGParam>& params_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool SameUpper(std::string_view a, std::string_view b) { return ansi::ToUpper(a) == ansi::ToUpper(b); }

} // namespace

int ReadPGParamText(std::vector<PGParam>& params, std::string_view text)
{
    PGReader reader(text);
    PGToken token = NextPGToken(reader);
    // An empty text or a lone ")" returns 0 and leaves params untouched.
    if (token.kind == PGTokEnd || pggrammar::IsPunct(token, ')'))
        return 0;
    // Without a leading "(", the first token is put back so the grammar reads it as the first name
    // in a list like "A=1, B=x".
    if (!pggrammar::IsPunct(token, '(')) {
        // A put-back token reads again as it was written: the digits before a second point
        // ("1.2.3") form an identifier, but written back they read as an integer, which ends the
        // list before it starts.
        if (token.kind == PGTokIdent && IsDigit(token.text.front()))
            return 0;
        UngetPGToken(reader, token);
    }
    ParamSink sink(params);
    try {
        pggrammar::Grammar<ParamSink>(reader, sink).Params();
    } catch (const exception_readPG&) {
        // Clears the whole vector, including entries the caller had before the call, so -1 always
        // leaves params empty.
        params.clear();
        return -1;
    }
    return 0;
}

int ReadPGParamText(std::vector<PGParam>& params, const char* text)
{
    // A null text reads as empty, which returns 0.
    return ReadPGParamText(params, std::string_view(text ? text : ""));
}

const PGObject* FindPGObject(const std::vector<PGObject>& objects, std::string_view name)
{
    for (const PGObject& object : objects)
        if (SameUpper(object.name, name))
            return &object;
    return nullptr;
}

PGObject* FindPGObject(std::vector<PGObject>& objects, std::string_view name)
{
    // Reuses the const search; the cast only removes the constness added for that call.
    return const_cast<PGObject*>(FindPGObject(static_cast<const std::vector<PGObject>&>(objects), name));
}

const PGParam* FindPGParam(const PGObject& object, std::string_view name)
{
    for (const PGParam& param : object.params)
        if (SameUpper(param.name, name))
            return &param;
    return nullptr;
}

namespace {

// An Integer is converted to float. String and None values leave out as preset.
bool TakeNumber(const PGParam& param, float& out)
{
    if (param.type == PGParam::Integer) {
        out = static_cast<float>(param.intValue);
        return true;
    }
    if (param.type == PGParam::Real) {
        out = param.floatValue;
        return true;
    }
    return false;
}

// Only Integer sets out; a Real such as X=1.5 leaves the caller's preset.
void TakeInteger(const PGParam& param, int& out)
{
    if (param.type == PGParam::Integer)
        out = param.intValue;
}

} // namespace

void GetGlobeParams(const PGObject& object, int& globe, float& lat, float& lon, float& dist)
{
    // Every parameter is scanned, so when a name repeats, the last usable one wins: LAT=1, LAT=2
    // gives lat 2.
    for (const PGParam& param : object.params) {
        std::string key = ansi::ToUpper(param.name);
        if (key == "GLOBE")
            TakeInteger(param, globe);
        else if (key == "LAT")
            TakeNumber(param, lat);
        else if (key == "LON")
            TakeNumber(param, lon);
        else if (key == "DIST")
            TakeNumber(param, dist);
    }
}

void GetUrlParam(const PGObject& object, std::string& url)
{
    url.clear();
    for (const PGParam& param : object.params) {
        // Stops at the first URL parameter even if it is not a string, so URL=5 leaves url empty.
        if (ansi::ToUpper(param.name) == "URL") {
            if (param.type == PGParam::String)
                url = param.strValue;
            return;
        }
    }
}

void GetPositionParams(const PGObject& object, int& x, int& y, int& width, int& height)
{
    for (const PGParam& param : object.params) {
        std::string key = ansi::ToUpper(param.name);
        if (key == "X")
            TakeInteger(param, x);
        else if (key == "Y")
            TakeInteger(param, y);
        else if (key == "WIDTH")
            TakeInteger(param, width);
        else if (key == "HEIGHT")
            TakeInteger(param, height);
    }
}

void GetColorParams(const PGObject& object, int& r, int& g, int& b)
{
    for (const PGParam& param : object.params) {
        std::string key = ansi::ToUpper(param.name);
        if (key == "R")
            TakeInteger(param, r);
        else if (key == "G")
            TakeInteger(param, g);
        else if (key == "B")
            TakeInteger(param, b);
    }
}
