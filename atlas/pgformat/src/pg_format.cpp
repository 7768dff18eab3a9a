#include "pgformat/pg_format.h"
#include "pgformat/pg_tokenizer.h"

#include "platform/ansi.h"

#include <cstring>
#include <memory>

PGParam::PGParam(const PGParam& other) : name(other.name), type(other.type)
{
    switch (type) {
    case String: strValue = other.strValue; break;
    case Integer: intValue = other.intValue; break;
    case Real: floatValue = other.floatValue; break;
    default: break;
    }
}

PGParam& PGParam::operator=(const PGParam& other)
{
    if (this != &other) {
        PGParam copy(other);
        *this = std::move(copy);
    }
    return *this;
}

namespace {

[[noreturn]] void Raise(const PGReader& reader, const char* message)
{
    throw new exception_readPG(reader.row, message);
}

bool IsPunct(const PGToken& token, char c)
{
    return token.kind == PGTokPunct && token.punct == c;
}

// Parameter texts are short and keep the token reader with its textual put-back.
void ReadPGParams(std::vector<PGParam>& params, PGReader& reader)
{
    for (;;) {
        PGToken token = NextPGToken(reader);
        if (token.kind != PGTokIdent) {
            UngetPGToken(reader, token);
            return;
        }
        PGParam param;
        param.name = std::move(token.text);
        token = NextPGToken(reader);
        if (!IsPunct(token, '='))
            Raise(reader, "Expecting '='");
        token = NextPGToken(reader);
        switch (token.kind) {
        case PGTokIdent:
        case PGTokString:
            param.type = PGParam::String;
            param.strValue = std::move(token.text);
            break;
        case PGTokInt:
            param.type = PGParam::Integer;
            param.intValue = token.intValue;
            break;
        case PGTokReal:
            param.type = PGParam::Real;
            param.floatValue = token.floatValue;
            break;
        default:
            Raise(reader, "Expecting param value");
        }
        params.push_back(std::move(param));
        token = NextPGToken(reader);
        if (!IsPunct(token, ',')) {
            UngetPGToken(reader, token);
            return;
        }
    }
}

bool SameUpper(std::string_view a, std::string_view b)
{
    return ansi::ToUpper(a) == ansi::ToUpper(b);
}

} // namespace

int ReadPGParamText(std::vector<PGParam>& params, std::string_view text)
{
    PGReader reader(text);
    PGToken token = NextPGToken(reader);
    if (token.kind == PGTokEnd || IsPunct(token, ')'))
        return 0;
    if (!IsPunct(token, '('))
        UngetPGToken(reader, token);
    try {
        ReadPGParams(params, reader);
    } catch (exception_readPG* error) {
        std::unique_ptr<exception_readPG> owned(error);
        params.clear();
        return -1;
    }
    return 0;
}

int ReadPGParamText(std::vector<PGParam>& params, const char* text)
{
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

void TakeInteger(const PGParam& param, int& out)
{
    if (param.type == PGParam::Integer)
        out = param.intValue;
}

} // namespace

void GetGlobeParams(const PGObject& object, int& globe, float& lat, float& lon, float& dist)
{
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
