/*
 * Maps upper-case command names to handler functions and runs them for script lines. Statements
 * are rows with no kind test and match only a call with no target, while methods carry a test that
 * the target object must pass. ExecuteCommand turns a line's arguments into a CommandCall, finds
 * the handler, and reports a line error when none matches or when the handler sets wrongCount or
 * badArgument. RegisterCoreStatements adds the built-in statements for dialogs, the window title,
 * ini storage, closing, and creating application objects.
 */
#include "launcher/commands.h"

#include "launcher/interpreter.h"
#include "launcher/script_application.h"
#include "launcher/text_utils.h"

#include "platform/profile.h"

namespace launcher {

namespace {
// The box a text statement shows.
enum class TextDialog { Plain, Error, Warning };

constexpr const char* kStorageFile = "Vask_Olm.ini";
constexpr const char* kStorageSection = "Storage";
} // namespace

// The raw argument text is evaluated anew on each call. at() throws for an index past the argument
// count, so handlers check Count first.
TScriptValue CommandCall::Arg(size_t i) const { return EvaluateTerm(interpreter, args.at(i)); }

void CommandTable::AddStatement(std::string name, Handler handler)
{
    rows_.push_back({nullptr, std::move(name), std::move(handler)});
}

void CommandTable::AddMethod(KindTest kind, std::string name, Handler handler)
{
    rows_.push_back({std::move(kind), std::move(name), std::move(handler)});
}

const CommandTable::Handler* CommandTable::Find(TObject* target, const std::string& upperName) const
{
    // Rows are searched in insertion order, so the first row registered under a name that fits the
    // target wins.
    for (const Row& row : rows_) {
        if (row.name != upperName)
            continue;
        if (!target && !row.kind)
            return &row.handler;
        if (target && row.kind && row.kind(*target))
            return &row.handler;
    }
    return nullptr;
}

std::vector<std::string> SplitArguments(std::string_view text)
{
    // Splits on commas outside double quotes, keeping the quotes and any spaces. The text "a,b",3
    // yields the piece "a,b" with its quotes and the piece 3. An empty last piece is dropped, so
    // a,b, gives two pieces, while an empty middle piece is kept.
    std::vector<std::string> args;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            args.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        args.push_back(std::move(current));
    return args;
}

bool ExecuteCommand(TInterpreter& interpreter, TScriptProcedure& procedure, TObject* target, const std::string& name,
                    std::string_view arguments, int line, bool notify)
{
    if (dynamic_cast<TNumericVariable*>(target) || dynamic_cast<TStringVariable*>(target)) {
        interpreter.LineError(procedure, "Attempt to call methods of simple variable in line ", line);
        return false;
    }
    // A variable holding an object is replaced by that object. One holding none leaves target
    // null, so the name is then looked up among statements.
    if (auto* variable = dynamic_cast<TObjectVariable*>(target))
        target = variable->Object;
    CommandCall call{interpreter, procedure, target, UpperAZ(name), SplitArguments(arguments), line, notify};
    const CommandTable::Handler* handler = interpreter.Commands().Find(target, call.name);
    if (handler) {
        (*handler)(call);
        if (!call.wrongCount && !call.badArgument)
            return true;
    }
    // A bad argument is reported before a wrong count, and an unknown name is reported only when
    // the handler set neither flag.
    const char* lead = call.badArgument  ? "Error in parameters in line "
                       : call.wrongCount ? "Incorrect number of parameters in line "
                                         : "Specified method or procedure not supported in line ";
    interpreter.LineError(procedure, lead, line);
    return false;
}

namespace {

// MESSAGE, ERROR, WARNING: one string argument.
CommandTable::Handler ShowText(TextDialog dialog)
{
    // The closure keeps the dialog kind, so all three statements share the same argument checks.
    return [dialog](CommandCall& call) {
        if (call.Count() != 1) {
            call.wrongCount = true;
            return;
        }
        TScriptValue text = call.Arg(0);
        if (!text.IsString()) {
            call.badArgument = true;
            return;
        }
        IMessageDialogs& dialogs = call.interpreter.Dialogs();
        switch (dialog) {
        case TextDialog::Plain:
            dialogs.ShowMessage(text.text);
            break;
        case TextDialog::Error:
            dialogs.MessageDlg(text.text, mtError, Buttons({mbOK}));
            break;
        case TextDialog::Warning:
            dialogs.MessageDlg(text.text, mtWarning, Buttons({mbOK}));
            break;
        }
    };
}

void SaveToIni(CommandCall& call)
{
    if (call.Count() != 2) {
        call.wrongCount = true;
        return;
    }
    TScriptValue key = call.Arg(0);
    TScriptValue value = call.Arg(1);
    if (!key.IsString() || !(value.IsNumber() || value.IsString())) {
        call.badArgument = true;
        return;
    }
    // A number is written in its std::to_string form.
    std::string text = value.IsNumber() ? std::to_string(value.number) : value.text;
    // A failed write is ignored.
    WritePrivateProfileStringA(kStorageSection, key.text.c_str(), text.c_str(), kStorageFile);
}

void LoadFromIni(CommandCall& call)
{
    if (call.Count() != 2) {
        call.wrongCount = true;
        return;
    }
    TScriptValue key = call.Arg(0);
    // The second argument is a variable name, not a term to evaluate, and it must name a numeric
    // or string variable that already exists.
    TObject* variable = call.interpreter.Find(call.args[1]); // a name, not a term
    auto* number = dynamic_cast<TNumericVariable*>(variable);
    auto* text = dynamic_cast<TStringVariable*>(variable);
    if (!key.IsString() || (!number && !text)) {
        call.badArgument = true;
        return;
    }
    char buffer[2048];
    if (text) {
        // The variable's current text is the default, so a missing key leaves it as it was. Values
        // longer than the buffer come back cut short.
        GetPrivateProfileStringA(kStorageSection, key.text.c_str(), text->Value.c_str(), buffer, sizeof buffer,
                                 kStorageFile);
        text->Value = buffer;
    } else {
        // Numbers read with an empty default, so a missing or blank value keeps the current
        // number. StrToIntDef also keeps it for text that is not a number.
        GetPrivateProfileStringA(kStorageSection, key.text.c_str(), "", buffer, sizeof buffer, kStorageFile);
        std::string stored = TrimSpaces(buffer);
        if (!stored.empty())
            number->Value = StrToIntDef(stored, number->Value);
    }
}

void CloseLauncher(CommandCall& call)
{
    // No argument count is checked. If a Launcher_Close procedure exists, it runs first without
    // notification. Then the flag is set, which stops the running loop, and a Run with notify set
    // fires OnClose when it ends.
    TInterpreter& interpreter = call.interpreter;
    if (TScriptProcedure* onClose = interpreter.FindProcedure("Launcher_Close")) {
        if (interpreter.RunDepth() >= TInterpreter::kMaxRunDepth)
            interpreter.LineError(call.procedure, "Procedure calls nested too deeply in line ", call.line);
        else
            interpreter.Run(onClose, false);
    }
    interpreter.CloseRequested = true;
}

void SetTitle(CommandCall& call)
{
    if (call.Count() != 1) {
        call.wrongCount = true;
        return;
    }
    TScriptValue text = call.Arg(0);
    if (!text.IsString()) {
        call.badArgument = true;
        return;
    }
    // Without an OnSetTitle callback this statement does nothing.
    if (call.interpreter.OnSetTitle)
        call.interpreter.OnSetTitle(text.text);
}

void NewApplication(CommandCall& call)
{
    if (call.Count() != 1) {
        call.wrongCount = true;
        return;
    }
    auto application = std::make_unique<TScriptApplication>();
    // The raw argument text becomes the new object's name. AddObject replaces any existing object
    // with that name.
    application->Name = call.args[0];
    application->Interpreter = &call.interpreter;
    call.interpreter.AddObject(call.args[0], std::move(application));
}

} // namespace

void RegisterCoreStatements(CommandTable& table)
{
    // Names are registered in upper case because Find compares them against the call's upper-cased
    // name.
    table.AddStatement("MESSAGE", ShowText(TextDialog::Plain));
    table.AddStatement("ERROR", ShowText(TextDialog::Error));
    table.AddStatement("WARNING", ShowText(TextDialog::Warning));
    table.AddStatement("SETTITLE", SetTitle);
    table.AddStatement("SAVETOINI", SaveToIni);
    table.AddStatement("LOADFROMINI", LoadFromIni);
    table.AddStatement("CLOSELAUNCHER", CloseLauncher);
    table.AddStatement("NEWAPPLICATION", NewApplication);
}

} // namespace launcher
