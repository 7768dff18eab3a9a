#include "pg_reference_reader.h"

#include "pgformat/pg_tokenizer.h"

namespace {

[[noreturn]] void Raise(const PGReader& reader, const char* message)
{
    throw new exception_readPG(reader.row, message);
}

bool IsPunct(const PGToken& token, char c)
{
    return token.kind == PGTokPunct && token.punct == c;
}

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

void ReadPGObjects(std::vector<PGObject>& objects, PGReader& reader, int depth)
{
    for (;;) {
        PGToken token = NextPGToken(reader);
        if (token.kind != PGTokIdent) {
            UngetPGToken(reader, token);
            return;
        }
        // An empty block `A(){}` is the same block as `A();`, so the limit counts objects, not braces.
        if (depth > kMaxPGDepth)
            Raise(reader, "Nesting too deep");
        PGObject object;
        object.name = std::move(token.text);
        token = NextPGToken(reader);
        if (!IsPunct(token, '('))
            Raise(reader, "Expecting '('");
        ReadPGParams(object.params, reader);
        token = NextPGToken(reader);
        if (!IsPunct(token, ')'))
            Raise(reader, "Expecting ')'");
        token = NextPGToken(reader);
        if (IsPunct(token, ';')) {
            objects.push_back(std::move(object));
        } else if (IsPunct(token, '{')) {
            ReadPGObjects(object.children, reader, depth + 1);
            token = NextPGToken(reader);
            if (!IsPunct(token, '}'))
                Raise(reader, "Expecting '}'");
            objects.push_back(std::move(object));
        } else {
            Raise(reader, "Expecting ';' or '{'");
        }
    }
}

} // namespace

void ReferenceReadPG(std::string_view text, std::vector<PGObject>& objects)
{
    PGReader reader(text);
    ReadPGObjects(objects, reader, 1);
    PGToken token = NextPGToken(reader);
    if (token.kind != PGTokEnd)
        Raise(reader, "Expecting EOF");
}
