/*
 * Holds a script as lines, together with a sorted, case-insensitive list of named objects:
 * procedures, variables and objects that scripts create. LoadFromText splits the text into lines,
 * and Parse turns each [Name] header into a procedure covering the lines up to the next header.
 * Run steps through a procedure by calling ExecuteLine, which returns the next line index or -1 on
 * error. A depth counter limits nesting and delays any Clear requested during a run until the
 * outermost run returns.
 */
#include "launcher/interpreter.h"

#include "launcher/text_utils.h"

#include "platform/ansi.h"
#include "platform/depth_guard.h"
#include "platform/files.h"
#include "platform/vcl/classes.h"

#include <algorithm>

namespace launcher {

// i counts from the procedure's first body line and is checked against both LineCount and the
// shared line vector.
const std::string& GetProcedureLine(const TScriptProcedure& procedure, int i)
{
    if (i < 0 || i >= procedure.LineCount || !procedure.Lines)
        throw EInternalInterpretterError();
    size_t index = size_t(procedure.FirstLine) + size_t(i);
    if (index >= procedure.Lines->size())
        throw EInternalInterpretterError();
    return (*procedure.Lines)[index];
}

void ScriptObjectDisposal::operator()(TObject* object) const
{
    // Objects of neither type are not freed here.
    if (auto* released = dynamic_cast<TReleasedObject*>(object))
        released->Release();
    else if (dynamic_cast<TInterpreterOwned*>(object))
        delete object;
}

TInterpreter::TInterpreter(IMessageDialogs& dialogs) : dialogs_(dialogs)
{
    // The end of an IF block is a line of its own that does nothing.
    commands_.AddStatement("ENDIF", [](CommandCall&) {});
}

TInterpreter::~TInterpreter() { ClearNow(); }

void TInterpreter::LoadFromFile(const std::string& fileName)
{
    Clear();
    if (!files::Exists(fileName) || files::IsDirectory(fileName))
        throw EFOpenError("Cannot open file \"" + fileName + "\". No such file");
    auto bytes = files::ReadAll(fileName, kMaxScriptBytes);
    if (!bytes)
        throw EReadError("Cannot read file \"" + fileName + "\""); // unreadable or too large
    LoadFromText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void TInterpreter::LoadFromText(std::string_view text)
{
    Clear();
    lines_.clear();
    // Lines end at CR, LF or CR LF, so a, CR LF, b, LF, LF, c gives a, b, an empty line and c. A
    // final line break adds no empty line.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines_.emplace_back(text.substr(start));
            break;
        }
        lines_.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    Parse();
}

void TInterpreter::Parse()
{
    TScriptProcedure* open = nullptr;
    const int count = int(lines_.size());
    for (int k = 0; k < count; ++k) {
        // Lines are trimmed and cut at // before the header test, and the header line itself is
        // not part of the body. The lines [A], x=1, [B], y=2 give A with FirstLine 1 and LineCount
        // 1, and B with FirstLine 3 and LineCount 1. Lines before the first header belong to no
        // procedure.
        std::string copy = TrimSpaces(lines_[size_t(k)]);
        size_t comment = copy.find("//");
        if (comment != std::string::npos)
            copy.erase(comment);
        if (copy.size() >= 2 && copy.front() == '[' && copy.back() == ']') {
            if (open)
                open->LineCount = k - open->FirstLine;
            auto procedure = std::make_unique<TScriptProcedure>();
            procedure->Interpreter = this;
            procedure->Name = copy.substr(1, copy.size() - 2);
            procedure->Lines = &lines_;
            procedure->FirstLine = k + 1;
            // The name is copied because the procedure is moved into AddObject.
            const std::string name = procedure->Name;
            open = &AddObject(name, std::move(procedure));
        }
    }
    if (open)
        open->LineCount = count - open->FirstLine;
}

int TInterpreter::IndexOf(std::string_view name) const
{
    // The binary search relies on objects_ staying sorted by ansi::CompareNoCase, which AddObject
    // keeps by inserting at the lower bound.
    auto it = std::lower_bound(objects_.begin(), objects_.end(), name, [](const auto& entry, std::string_view n) {
        return ansi::CompareNoCase(entry.first, n) < 0;
    });
    if (it != objects_.end() && ansi::CompareNoCase(it->first, name) == 0)
        return int(it - objects_.begin());
    return -1;
}

TObject* TInterpreter::Find(std::string_view name) const
{
    int index = IndexOf(name);
    return index < 0 ? nullptr : objects_[size_t(index)].second.get();
}

TScriptProcedure* TInterpreter::FindProcedure(std::string_view name) const
{
    return dynamic_cast<TScriptProcedure*>(Find(name));
}

void TInterpreter::AddObject(const std::string& name, ScriptObjectPtr object)
{
    auto it = std::lower_bound(objects_.begin(), objects_.end(), name, [](const auto& entry, const std::string& n) {
        return ansi::CompareNoCase(entry.first, n) < 0;
    });
    if (it != objects_.end() && ansi::CompareNoCase(it->first, name) == 0) {
        if (it->second == object) {
            (void)object.release(); // stored already: one holder is enough
            return;
        }
        // An object replaced under the same name is parked in replaced_ until ClearNow. A
        // procedure that is still running when a script reuses its name is therefore not freed
        // under it.
        if (it->second)
            replaced_.push_back(std::move(it->second));
        it->second = std::move(object);
        return;
    }
    objects_.insert(it, {name, std::move(object)});
}

bool TInterpreter::Run(TScriptProcedure* procedure, bool notify)
{
    bool result = true;
    // Past kMaxRunDepth the run fails without executing anything, and a null procedure goes
    // straight to the close check.
    if (procedure && runDepth_ >= kMaxRunDepth) {
        result = false;
    } else if (procedure && !clearPending_) {
        // Counts nested runs; the clear that waited for the outermost run happens when it returns,
        // also when an error raised below ends the run.
        platform::DepthGuard guard(runDepth_, [this] {
            if (clearPending_)
                ClearNow();
        });
        int i = 0;
        // The loop also stops on termination, a close request or a pending clear. The result is
        // false only when a line returned -1.
        while (i >= 0 && i < procedure->LineCount && !Terminated() && !CloseRequested && !clearPending_)
            i = ExecuteLine(*procedure, i);
        result = i >= 0;
    }
    if (CloseRequested && notify) {
        // The flag goes first: the handler may close the launcher and free this interpreter.
        CloseRequested = false;
        // The handler is copied, so it stays alive even if calling it destroys this interpreter.
        auto handler = OnClose;
        if (handler)
            handler(*this);
    }
    return result;
}

void TInterpreter::Clear()
{
    // While any run is active, the clear only sets clearPending_. That stops the loop and lets the
    // depth guard clear when the outermost run returns.
    if (runDepth_ > 0) {
        clearPending_ = true;
        return;
    }
    ClearNow();
}

void TInterpreter::ClearNow()
{
    clearPending_ = false;
    // Released objects are removed in a first pass, and the rest are then removed from the front
    // one at a time.
    for (size_t i = 0; i < objects_.size();) {
        if (dynamic_cast<TReleasedObject*>(objects_[i].second.get()))
            DeleteObject(int(i));
        else
            ++i;
    }
    while (!objects_.empty())
        DeleteObject(0);
    // replaced_ is emptied into a local first, so the member is already empty while the parked
    // objects are disposed of.
    std::vector<ScriptObjectPtr> replaced;
    replaced.swap(replaced_);
    replaced.clear();
}

void TInterpreter::DeleteObject(int index)
{
    if (index < 0 || index >= int(objects_.size()))
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    // Out of the list before it goes: disposing of a window may run code that looks names up.
    ScriptObjectPtr object = std::move(objects_[size_t(index)].second);
    objects_.erase(objects_.begin() + index);
    object.reset();
}

void TInterpreter::LineError(const TScriptProcedure& procedure, const std::string& lead, int line)
{
    dialogs_.MessageDlg(lead + std::to_string(line) + " of procedure \"" + procedure.Name + "\".", mtError,
                        Buttons({mbOK}));
}

namespace {

// The IF line: find the matching column-1 ENDIF among the raw lines, then test the condition.
int ExecuteIf(TScriptProcedure& procedure, int i, const std::string& text)
{
    TInterpreter& interpreter = *procedure.Interpreter;
    const int line = i + 1;
    // The text is already trimmed and upper-cased. Dropping three characters removes IF and its
    // space, and a trailing THEN is cut.
    std::string condition = text.substr(3);
    if (condition.size() >= 4 && condition.compare(condition.size() - 4, 4, "THEN") == 0)
        condition.resize(condition.size() - 4);

    int depth = 1;
    int match = -1;
    // Nesting is counted on raw lines, so only IF and ENDIF starting in column 1 count. IF, IF,
    // ENDIF, ENDIF takes the depth from 1 to 2, 1 and 0, matching the last line. The search stops
    // at the end of the procedure.
    for (int j = i + 1; match < 0 && j < procedure.LineCount; ++j) {
        const std::string& raw = GetProcedureLine(procedure, j);
        if (UpperAZ(raw.substr(0, 3)) == "IF ")
            ++depth;
        if (UpperAZ(raw.substr(0, 5)) == "ENDIF") {
            if (--depth == 0)
                match = j;
        }
    }
    if (match < 0) {
        interpreter.LineError(procedure, "Invalid IF...ENDIF structure starting at line ", line);
        return -1;
    }
    ConditionResult result = EvaluateCondition(interpreter, condition);
    // A true condition continues into the block, whose ENDIF line later runs as the empty
    // statement. A false one jumps past the matching ENDIF.
    if (result.value)
        return i + 1;
    if (result.error.empty())
        return match + 1;
    interpreter.LineError(procedure, result.error + " - line ", line);
    return -1;
}

ScriptObjectPtr NewVariable(const TScriptValue& value, const std::string& name)
{
    // The new variable's kind follows the value's kind, and an error value gives no object.
    switch (value.kind) {
    case TScriptValue::Kind::Number: {
        auto v = std::make_unique<TNumericVariable>();
        v->Value = value.number;
        v->Name = name;
        return v;
    }
    case TScriptValue::Kind::String: {
        auto v = std::make_unique<TStringVariable>();
        v->Value = value.text;
        v->Name = name;
        return v;
    }
    case TScriptValue::Kind::Object: {
        auto v = std::make_unique<TObjectVariable>();
        v->Object = value.object;
        return v;
    }
    case TScriptValue::Kind::Error:
        break;
    }
    return nullptr;
}

bool Reassign(TObject& variable, const TScriptValue& value)
{
    // Assignment keeps a variable's kind: a value of another kind returns false, which the caller
    // reports as a type error.
    if (value.IsNumber()) {
        if (auto* v = dynamic_cast<TNumericVariable*>(&variable)) {
            v->Value = value.number;
            return true;
        }
    } else if (value.IsString()) {
        if (auto* v = dynamic_cast<TStringVariable*>(&variable)) {
            v->Value = value.text;
            return true;
        }
    } else if (value.IsObject()) {
        if (auto* v = dynamic_cast<TObjectVariable*>(&variable)) {
            v->Object = value.object;
            return true;
        }
    }
    return false;
}

void SplitAtSpace(const std::string& text, std::string& name, std::string& arguments)
{
    // Splits at the first space, so MESSAGE "hi there" gives MESSAGE and "hi there".
    size_t space = text.find(' ');
    if (space == std::string::npos) {
        name = text;
        arguments.clear();
    } else {
        name = text.substr(0, space);
        arguments = text.substr(space + 1);
    }
}

} // namespace

int ExecuteLine(TScriptProcedure& procedure, int i)
{
    TInterpreter& interpreter = *procedure.Interpreter;
    const int line = i + 1;
    std::string text = GetProcedureLine(procedure, i);
    // PosOutsideQuotes counts from 1, with 0 for not found. X=1 // note therefore keeps its first
    // four characters: X=1 and a space.
    if (int comment = PosOutsideQuotes("//", text, '"'); comment > 0)
        text.resize(size_t(comment - 1));
    text = TrimSpaces(text);
    bool quoted = false;
    // Everything outside quotes is upper-cased, so names and keywords ignore case while quoted
    // strings keep theirs. An odd number of quotes leaves quoted set.
    for (char& c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    if (quoted) {
        interpreter.LineError(procedure, "Unterminated quote in line ", line);
        return -1;
    }
    if (text.empty())
        return i + 1;
    if (text.compare(0, 3, "IF ") == 0)
        return ExecuteIf(procedure, i, text);

    const int dot = PosCharOutsideQuotes('.', text);
    const int equals = PosCharOutsideQuotes('=', text);
    // Positions are 1-based, and the name is the text before whichever of dot and equals comes
    // first. X=A.B has equals 2 and dot 4, so the name is X and the line is a plain assignment.
    // A.B=3 is a property write on A.
    std::string name = text;
    if (dot > 0 || equals > 0) {
        int first = dot == 0 ? equals : equals == 0 ? dot : std::min(dot, equals);
        name = text.substr(0, size_t(first - 1));
    }
    const bool propertyForm = equals > 0 && dot > 0 && dot < equals;

    const int index = interpreter.IndexOf(name);
    if (index < 0) {
        if (propertyForm) {
            interpreter.LineError(procedure, "Invalid variable name in line ", line);
            return -1;
        }
        if (equals > 0) {
            // equals is 1-based, so substr(equals) starts just after the = sign.
            TScriptValue value = EvaluateTerm(interpreter, TrimSpaces(text.substr(size_t(equals))));
            if (value.IsError()) {
                interpreter.LineError(procedure, "Expression not understood - line ", line);
                return -1;
            }
            interpreter.AddObject(name, NewVariable(value, name));
            return i + 1;
        }
        std::string statement, arguments;
        SplitAtSpace(text, statement, arguments);
        // An unknown name without = is taken as a statement and looked up with no target.
        return ExecuteCommand(interpreter, procedure, nullptr, statement, arguments, line, false) ? i + 1 : -1;
    }

    TObject* object = interpreter.ObjectAt(index);
    if (equals > 0) {
        if (propertyForm) {
            // For A.B=3, dot is 2 and equals is 4, so the property is the single character B.
            std::string property = text.substr(size_t(dot), size_t(equals - dot - 1));
            TScriptValue value = EvaluateTerm(interpreter, std::string_view(text).substr(size_t(equals)));
            if (value.IsError()) {
                interpreter.LineError(procedure, "Expression not understood - line ", line);
                return -1;
            }
            return WriteProperty(interpreter, procedure, *object, property, line, value) ? i + 1 : -1;
        }
        TScriptValue value = EvaluateTerm(interpreter, TrimSpaces(text.substr(size_t(equals))));
        if (value.IsError()) {
            interpreter.LineError(procedure, "Expression not understood - line ", line);
            return -1;
        }
        if (object && Reassign(*object, value))
            return i + 1;
        interpreter.LineError(procedure, "Variable (\"" + name + "\") previously set to a different type - line ",
                              line);
        return -1;
    }

    if (auto* called = dynamic_cast<TScriptProcedure*>(object)) {
        // The called procedure runs without notification, so a close it requests is left to an
        // enclosing Run with notify set.
        if (interpreter.RunDepth() >= TInterpreter::kMaxRunDepth) {
            interpreter.LineError(procedure, "Procedure calls nested too deeply in line ", line);
            return -1;
        }
        return interpreter.Run(called, false) ? i + 1 : -1;
    }
    if (dot > 0) {
        std::string method, arguments;
        // The text after the dot splits at its first space into the method name and the argument
        // list.
        SplitAtSpace(text.substr(size_t(dot)), method, arguments);
        return ExecuteCommand(interpreter, procedure, object, method, arguments, line, false) ? i + 1 : -1;
    }
    interpreter.LineError(procedure, "Procedure name or method call expected - line ", line);
    return -1;
}

} // namespace launcher
