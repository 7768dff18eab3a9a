/*
 * Evaluates launcher script operands and IF conditions against the interpreter's named objects,
 * and reads and writes object properties through the interpreter's property table. EvaluateTerm
 * turns one operand text into a number, string, object or error value. EvaluateCondition splits a
 * condition into comparisons joined by AND, OR or XOR, evaluates each side through EvaluateTerm or
 * ReadProperty, and folds the results strictly from left to right. Failures come back in two ways:
 * as an error value or a ConditionResult message for the caller to report, or as exceptions thrown
 * from below, by the number conversion or by the index lookup for dotted terms.
 */
#include "launcher/interpreter.h"
#include "launcher/text_utils.h"

#include "platform/vcl/classes.h"

namespace launcher {

// Tries the forms in a fixed order: number, quoted string, dotted property, then plain name. A
// text such as "a.b" with quotes at both ends is a string, not a property, because the quote test
// comes first. Unlike the condition operands, a dotted term finds its object by list index, so an
// absent name such as NOPE in NOPE.X throws EStringListError instead of giving an error value.
TScriptValue EvaluateTerm(TInterpreter& interpreter, std::string_view text)
{
    // Number: an optional minus and digits only. An empty text and a lone minus pass this test too
    // and fail in the conversion, as do values beyond 32 bits.
    size_t digitsFrom = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (text.find_first_not_of("0123456789", digitsFrom) == std::string_view::npos)
        return TScriptValue::Number(StrToInt(std::string(text)));

    // The text is not empty here, since an empty text took the number branch. A lone quote counts
    // as both ends and yields an empty string.
    if (text.front() == '"' && text.back() == '"') {
        std::string_view inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
        std::string value;
        // Doubled quotes collapse to one, so the inner text a""b gives a"b; a single quote inside
        // is kept as it is.
        for (size_t k = 0; k < inner.size(); ++k) {
            value += inner[k];
            if (inner[k] == '"' && k + 1 < inner.size() && inner[k + 1] == '"')
                ++k;
        }
        return TScriptValue::String(std::move(value));
    }

    if (size_t dot = text.find('.'); dot != std::string_view::npos) {
        int index = interpreter.IndexOf(text.substr(0, dot));
        if (index < 0)
            throw EStringListError("List index out of bounds (-1)");
        return ReadProperty(interpreter, *interpreter.ObjectAt(index), text.substr(dot + 1));
    }

    // A variable yields its stored value, an object variable yields the object it refers to, and
    // any other object yields itself.
    TObject* object = interpreter.Find(text);
    if (!object)
        return TScriptValue::Error();
    if (auto* v = dynamic_cast<TNumericVariable*>(object))
        return TScriptValue::Number(v->Value);
    if (auto* v = dynamic_cast<TStringVariable*>(object))
        return TScriptValue::String(v->Value);
    if (auto* v = dynamic_cast<TObjectVariable*>(object))
        return TScriptValue::Object(v->Object);
    return TScriptValue::Object(object);
}

TScriptValue ReadProperty(TInterpreter& interpreter, TObject& object, std::string_view name)
{
    // The object itself is examined: an object variable is not followed.
    return interpreter.Properties().Read(object, UpperAZ(name));
}

// Unlike ReadProperty, this follows an object variable once to the object it refers to, so
// O.DESCRIPTION=... writes the referenced application. The writer is looked up by target, name and
// value kind, so a missing property, a read-only one and a value of the wrong kind all give the
// same line error and false. Otherwise the writer's own result is returned.
bool WriteProperty(TInterpreter& interpreter, TScriptProcedure& procedure, TObject& object, std::string_view name,
                   int line, const TScriptValue& value)
{
    TObject* target = &object;
    // A variable that holds no object leaves target null, which ends in the same line error.
    if (auto* variable = dynamic_cast<TObjectVariable*>(target))
        target = variable->Object;
    const PropertyTable::Writer* writer =
        target ? interpreter.Properties().FindWriter(*target, UpperAZ(name), value.kind) : nullptr;
    if (!writer) {
        interpreter.LineError(procedure, "Unknown or read-only property, or wrong property type - line ", line);
        return false;
    }
    return (*writer)(*target, PropertyWrite{interpreter, procedure, line, value});
}

namespace {

enum class Operator { Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual };

// Applies op with T's own operators; the final return is reached only for an op value outside the
// enumeration.
template <class T> bool Compare(const T& a, const T& b, Operator op)
{
    switch (op) {
    case Operator::Less:
        return a < b;
    case Operator::Greater:
        return a > b;
    case Operator::LessEqual:
        return a <= b;
    case Operator::GreaterEqual:
        return a >= b;
    case Operator::Equal:
        return a == b;
    case Operator::NotEqual:
        return a != b;
    }
    return false;
}

} // namespace

// Collects characters into the left operand until an unquoted <, = or >. The right operand then
// runs to the next unquoted space, and the word after that space must be AND, OR or XOR. There is
// no precedence: "A=1 OR B=2 AND C=3" is (A=1 OR B=2) AND C=3. Operands are not trimmed, so "A =
// 1" compares "A " and fails with Expression not understood. Text after the last comparison that
// holds no operator is never evaluated, so a condition without any comparison keeps the starting
// result.
ConditionResult EvaluateCondition(TInterpreter& interpreter, std::string_view condition)
{
    const std::string text = TrimSpaces(condition);
    const size_t length = text.size();
    ConditionResult result;
    // The first comparison is combined with the starting value through AND.
    std::string conjunction = "AND";
    std::string left;
    bool quoted = false;

    // An operand: a quoted or dot-less text is a term, else object name and property.
    auto evaluate = [&](const std::string& operand, TScriptValue& value) {
        // A quoted operand is a term even when it holds a dot. A dotted operand uses Find, so an
        // absent object gives the Unknown object message instead of the exception EvaluateTerm
        // throws.
        if ((!operand.empty() && operand[0] == '"') || operand.find('.') == std::string::npos) {
            value = EvaluateTerm(interpreter, operand);
        } else {
            size_t dot = operand.find('.');
            TObject* object = interpreter.Find(std::string_view(operand).substr(0, dot));
            if (!object) {
                // The lambda writes the failure into result and returns false; the caller then
                // returns result as it stands.
                result = {false, "Unknown object"};
                return false;
            }
            value = ReadProperty(interpreter, *object, std::string_view(operand).substr(dot + 1));
        }
        if (value.IsError()) {
            result = {false, "Expression not understood"};
            return false;
        }
        return true;
    };

    // The last character is never examined by the scan.
    for (size_t p = 0; p + 1 < length;) {
        char c = text[p];
        // Toggling on quotes keeps <, = and > inside strings out of the operator test.
        if (c == '"') {
            quoted = !quoted;
            left += c;
            ++p;
            continue;
        }
        if (quoted || (c != '<' && c != '=' && c != '>')) {
            left += c;
            ++p;
            continue;
        }
        Operator op;
        size_t operatorLength = 2;
        std::string_view two = std::string_view(text).substr(p, 2);
        // The two-character operators are tried first, so that <= is not read as < followed by a
        // right side that starts with =.
        if (two == "<>")
            op = Operator::NotEqual;
        else if (two == "<=")
            op = Operator::LessEqual;
        else if (two == ">=")
            op = Operator::GreaterEqual;
        else {
            operatorLength = 1;
            op = c == '<' ? Operator::Less : c == '>' ? Operator::Greater : Operator::Equal;
        }
        size_t rightStart = p + operatorLength;
        size_t rightEnd = rightStart;
        bool rightQuoted = false;
        // The right operand ends at the first space outside quotes, so a quoted "x y" stays whole.
        while (rightEnd < length && (rightQuoted || text[rightEnd] != ' ')) {
            if (text[rightEnd] == '"')
                rightQuoted = !rightQuoted;
            ++rightEnd;
        }
        std::string right = text.substr(std::min(rightStart, length), rightEnd - std::min(rightStart, length));

        TScriptValue a, b;
        if (!evaluate(left, a) || !evaluate(right, b))
            return result;
        // Number against string, or an object against either, is refused before any comparison.
        if (a.kind != b.kind)
            return {false, "Comparison not valid"};
        bool v = false;
        if (a.IsNumber()) {
            v = Compare(a.number, b.number, op);
        } else if (a.IsString()) {
            v = Compare(a.text, b.text, op); // byte-wise on 8-bit codes, a proper prefix smaller
        } else if (op == Operator::Equal) {
            v = a.object == b.object;
        } else if (op == Operator::NotEqual) {
            v = a.object != b.object;
        } else {
            result.error = "Comparison not valid";
        }
        if (conjunction == "AND")
            result.value = result.value && v;
        else if (conjunction == "OR")
            result.value = result.value || v;
        else
            result.value = result.value != v;

        if (rightEnd >= length)
            return result;
        // The word starts one past the single space that ended the right operand. With two spaces,
        // as in "A=1  AND B=2", the word is empty and fails as not understood.
        size_t wordStart = rightEnd + 1;
        size_t wordEnd = wordStart;
        // The word ends at the next space, unless that space is the last character.
        while (wordEnd < length && !(text[wordEnd] == ' ' && wordEnd + 1 < length))
            ++wordEnd;
        std::string word = text.substr(wordStart, wordEnd - wordStart);
        conjunction = UpperAZ(word);
        if (conjunction != "AND" && conjunction != "OR" && conjunction != "XOR")
            return {false, "Operator not understood - \"" + word + "\""};
        left.clear();
        // p skips the space after the word. A conjunction at the very end leaves p past the text,
        // and the loop ends with the result so far.
        p = wordEnd + 1;
    }
    return result;
}

} // namespace launcher
