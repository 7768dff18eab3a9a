/*
 * Reads the format by recursive descent over the reference tokenizer: ReadPGObjects takes blocks
 * written Name(params); or Name(params){children}, and ReadPGParams takes NAME=value lists joined
 * by commas. Each loop ends by putting back the first token it cannot use, and the caller reads
 * that token again to check what comes next. A block is pushed only once its ';' or '}' is read,
 * so after an error the vector holds just the blocks completed before it. The message carries the
 * row the tokenizer has reached.
 */
#include "pg_reference_reader.h"

#include "pg_reference_tokenizer.h"

namespace {

using namespace pgref;

[[noreturn]] void Raise(const Reader& reader, const char* message) { throw exception_readPG(reader.row, message); }

bool IsPunctToken(const Token& token, char c) { return token.kind == TokPunct && token.punct == c; }

void ReadPGParams(std::vector<PGParam>& params, Reader& reader)
{
    for (;;) {
        Token token = NextToken(reader);
        if (token.kind != TokIdent) {
            UngetToken(reader, token);
            return;
        }
        PGParam param;
        param.name = std::move(token.text);
        token = NextToken(reader);
        if (!IsPunctToken(token, '='))
            Raise(reader, "Expecting '='");
        token = NextToken(reader);
        switch (token.kind) {
        case TokIdent:
        case TokString:
            param.type = PGParam::String;
            param.strValue = std::move(token.text);
            break;
        case TokInt:
            param.type = PGParam::Integer;
            param.intValue = token.intValue;
            break;
        case TokReal:
            param.type = PGParam::Real;
            param.floatValue = token.floatValue;
            break;
        default:
            Raise(reader, "Expecting param value");
        }
        params.push_back(std::move(param));
        token = NextToken(reader);
        // A trailing comma is accepted: the token after it is not an identifier, so A(X=1,) ends
        // the list there and the caller then finds ')'.
        if (!IsPunctToken(token, ',')) {
            UngetToken(reader, token);
            return;
        }
    }
}

void ReadPGObjects(std::vector<PGObject>& objects, Reader& reader, int depth)
{
    for (;;) {
        Token token = NextToken(reader);
        if (token.kind != TokIdent) {
            UngetToken(reader, token);
            return;
        }
        // An empty block `A(){}` is the same block as `A();`, so the limit counts objects, not braces.
        if (depth > kMaxPGDepth)
            Raise(reader, "Nesting too deep");
        PGObject object;
        object.name = std::move(token.text);
        token = NextToken(reader);
        if (!IsPunctToken(token, '('))
            Raise(reader, "Expecting '('");
        ReadPGParams(object.params, reader);
        token = NextToken(reader);
        if (!IsPunctToken(token, ')'))
            Raise(reader, "Expecting ')'");
        token = NextToken(reader);
        if (IsPunctToken(token, ';')) {
            objects.push_back(std::move(object));
        } else if (IsPunctToken(token, '{')) {
            // An error anywhere inside the children drops this block and every enclosing one,
            // since none of them has been pushed yet.
            ReadPGObjects(object.children, reader, depth + 1);
            token = NextToken(reader);
            if (!IsPunctToken(token, '}'))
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
    Reader reader(text);
    ReadPGObjects(objects, reader, 1);
    Token token = NextToken(reader);
    if (token.kind != TokEnd)
        Raise(reader, "Expecting EOF");
}

int ReferenceReadPGParamText(std::vector<PGParam>& params, std::string_view text)
{
    Reader reader(text);
    Token token = NextToken(reader);
    // An empty text or a leading ')' returns 0 without touching params, so existing entries stay.
    // "(A=1" and "A=1 B=2" also return 0, because nothing after the list is checked.
    if (token.kind == TokEnd || IsPunctToken(token, ')'))
        return 0;
    if (!IsPunctToken(token, '('))
        UngetToken(reader, token);
    try {
        ReadPGParams(params, reader);
    } catch (const exception_readPG&) {
        params.clear();
        return -1;
    }
    return 0;
}
