// The block grammar over the tokenizer, feeding a sink (the object tree, the compact tree or a
// parameter list).
#pragma once

#include "pgformat/pg_format.h"
#include "pgformat/pg_tokenizer.h"

namespace pggrammar {

inline bool IsPunct(const PGToken& token, char c) { return token.kind == PGTokPunct && token.punct == c; }

[[noreturn]] inline void Raise(const PGReader& reader, const char* message)
{
    throw exception_readPG(reader.row, message);
}

// The sink takes Begin(name), Param(name, value token) and End() per block; a block begun but not
// ended when the grammar throws is the sink's to discard.
template <class Sink> class Grammar {
public:
    Grammar(PGReader& reader, Sink& sink) : in_(reader), sink_(sink) {}

    void Document()
    {
        Blocks();
        if (in_.Next().kind != PGTokEnd)
            Raise(in_, "Expecting EOF");
    }

    // Parameters while the next token is an identifier; the token that ends them is put back.
    void Params()
    {
        for (;;) {
            PGToken name = in_.Next();
            if (name.kind != PGTokIdent) {
                in_.Unget(name);
                return;
            }
            PGToken token = in_.Next();
            if (!IsPunct(token, '='))
                Raise(in_, "Expecting '='");
            token = in_.Next();
            if (token.kind != PGTokIdent && token.kind != PGTokString && token.kind != PGTokInt &&
                token.kind != PGTokReal)
                Raise(in_, "Expecting param value");
            sink_.Param(name.text, token);
            token = in_.Next();
            if (!IsPunct(token, ',')) {
                in_.Unget(token);
                return;
            }
        }
    }

private:
    // Iterative, with the open blocks counted instead of held on the call stack: the depth limit
    // is the only bound a hostile text meets.
    void Blocks()
    {
        int depth = 1;
        for (;;) {
            PGToken token = in_.Next();
            if (token.kind != PGTokIdent) {
                in_.Unget(token);
                if (depth == 1)
                    return;
                // The children of an open block end here: its closing brace must follow.
                token = in_.Next();
                if (!IsPunct(token, '}'))
                    Raise(in_, "Expecting '}'");
                sink_.End();
                --depth;
                continue;
            }
            // An empty block `A(){}` is the same block as `A();`, so the limit counts blocks, not braces.
            if (depth > kMaxPGDepth)
                Raise(in_, "Nesting too deep");
            sink_.Begin(token.text);
            token = in_.Next();
            if (!IsPunct(token, '('))
                Raise(in_, "Expecting '('");
            Params();
            token = in_.Next();
            if (!IsPunct(token, ')'))
                Raise(in_, "Expecting ')'");
            token = in_.Next();
            if (IsPunct(token, '{')) {
                ++depth;
                continue;
            }
            if (!IsPunct(token, ';'))
                Raise(in_, "Expecting ';' or '{'");
            sink_.End();
        }
    }

    PGReader& in_;
    Sink& sink_;
};

} // namespace pggrammar
