/*
 * Turns PG parse trees back into text by asking the tokenizer how each candidate piece of text
 * would be read. A name or bare string counts as an identifier only when the first token scans
 * back as exactly that identifier, and a real is written as a decimal text whose scanned value is
 * searched for. WritePG walks the blocks depth first through WriteObject, which writes each
 * block's parameters through WritePGParams and WriteParam. Any failure stops at once, and whatever
 * was already appended stays in out.
 */
#include "pgwriter/pg_writer.h"

#include "pgformat/pg_tokenizer.h"

#include <cmath>
#include <cstdio>

namespace pgwriter {

namespace {

// What the reader makes of a token that starts the text.
PGToken Scan(const std::string& text)
{
    // Only the first token is read; callers compare its text with the whole input, so trailing
    // characters make a mismatch.
    PGReader reader(text);
    return NextPGToken(reader);
}

bool Fail(std::string* error, const std::string& why)
{
    // error may be null; the reason is then dropped and the caller sees only false.
    if (error)
        *error = why;
    return false;
}

bool WriteParam(const PGParam& param, std::string& out, std::string* error)
{
    if (!IsIdentifier(param.name))
        return Fail(error, "parameter name is not an identifier: '" + param.name + "'");
    out += param.name;
    out += '=';
    switch (param.type) {
    case PGParam::String: {
        std::string text;
        if (!FormatString(param.strValue, text))
            return Fail(error, "string holds a double quote: " + param.name);
        out += text;
        return true;
    }
    case PGParam::Integer:
        out += std::to_string(param.intValue);
        return true;
    case PGParam::Real: {
        std::string text = FormatReal(param.floatValue);
        if (text.empty())
            return Fail(error, "real cannot be written: " + param.name);
        out += text;
        return true;
    }
    default:
        return Fail(error, "parameter without a value: " + param.name);
    }
}

bool WriteObject(const PGObject& object, int depth, std::string& out, std::string* error)
{
    if (!IsIdentifier(object.name))
        return Fail(error, "block name is not an identifier: '" + object.name + "'");
    // Two spaces per depth level, so a block at depth 2 starts after four spaces.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += object.name;
    out += '(';
    if (!WritePGParams(object.params, out, error))
        return false;
    out += ')';
    // A childless block ends as "name(...);" on one line; otherwise it opens with " {", writes its
    // children one level deeper and closes with "}" at its own indentation.
    if (object.children.empty()) {
        out += ";\n";
        return true;
    }
    out += " {\n";
    for (const PGObject& child : object.children)
        if (!WriteObject(child, depth + 1, out, error))
            return false;
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += "}\n";
    return true;
}

} // namespace

bool IsIdentifier(const std::string& name)
{
    if (name.empty())
        return false;
    PGToken token = Scan(name);
    // Both kind and text must match, so text the tokenizer reads as another kind of token, or as a
    // shorter identifier followed by more characters, is refused.
    return token.kind == PGTokIdent && token.text == name;
}

bool FormatString(const std::string& value, std::string& out)
{
    if (value.find('"') != std::string::npos)
        return false;
    // Identifiers go out bare and anything else is quoted; because the format has no escapes, a
    // double quote inside can never be written.
    out = IsIdentifier(value) ? value : "\"" + value + "\"";
    return true;
}

std::string FormatReal(float value)
{
    // Values are refused when not finite or at 2^31 or more in magnitude; the whole part is later
    // printed from a long long.
    if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f)
        return {};
    // The reader sums the digits in float, so the correctly rounded decimal text does not always
    // read back as the same float: try a few neighbours of it in the last place as well.
    const char* sign = std::signbit(value) ? "-" : "";
    double magnitude = std::fabs(static_cast<double>(value));
    std::string best;
    float bestError = INFINITY;
    for (int decimals = 1; decimals <= 9; ++decimals) {
        double scale = std::pow(10.0, decimals);
        // llround gives the nearest count of last-place units; for 0.1f at 1 decimal, units is 1
        // and the first candidate is "0.1".
        auto units = static_cast<long long>(std::llround(magnitude * scale));
        for (int step = 0; step <= 16; ++step) {
            // Steps 0 to 16 give deltas 0, -1, 1, -2, 2, ... up to 8, so the nearest neighbours
            // are tried first.
            long long delta = (step % 2 == 0) ? step / 2 : -(step + 1) / 2;
            long long candidate = units + delta;
            if (candidate < 0)
                continue;
            long long whole = candidate / static_cast<long long>(scale);
            // For example, candidate 1234 at 2 decimals gives whole 12 and fraction 34, printed as
            // "12.34"; %0*lld pads the fraction to the full number of decimals.
            long long fraction = candidate % static_cast<long long>(scale);
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%s%lld.%0*lld", sign, whole, decimals, fraction);
            PGToken token = Scan(buffer);
            if (token.kind != PGTokReal)
                continue;
            // The sign check keeps -0 and +0 apart, because they compare equal as floats.
            if (token.floatValue == value && std::signbit(token.floatValue) == std::signbit(value))
                return buffer;
            float error = std::fabs(token.floatValue - value);
            // Fewer decimals are tried first and the comparison is strict, so on equal error the
            // shorter text stays best.
            if (error < bestError) {
                bestError = error;
                best = buffer;
            }
        }
    }
    return best;
}

bool WritePGParams(const std::vector<PGParam>& params, std::string& out, std::string* error)
{
    for (size_t k = 0; k < params.size(); ++k) {
        if (k > 0)
            out += ", ";
        if (!WriteParam(params[k], out, error))
            return false;
    }
    return true;
}

bool WritePG(const std::vector<PGObject>& objects, std::string& out, std::string* error)
{
    for (const PGObject& object : objects)
        if (!WriteObject(object, 0, out, error))
            return false;
    return true;
}

} // namespace pgwriter
