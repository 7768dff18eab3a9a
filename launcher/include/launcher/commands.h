// The statements and object methods of the script language. Each kind of object adds its methods
// and each subsystem its statements to one table, which the line executor calls through
// ExecuteCommand.
#pragma once

#include "launcher/script_value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

class TInterpreter;
class TScriptProcedure;

// One statement or method call in progress.
struct CommandCall {
    TInterpreter& interpreter;
    TScriptProcedure& procedure;
    TObject* target; // null for a statement; an object variable is already followed
    std::string name;
    std::vector<std::string> args; // raw argument texts
    int line;
    bool notify;

    bool wrongCount = false;
    bool badArgument = false;

    int Count() const { return int(args.size()); }
    // Evaluates argument i as a term.
    TScriptValue Arg(size_t i) const;
};

class CommandTable {
public:
    using Handler = std::function<void(CommandCall&)>;
    using KindTest = std::function<bool(TObject&)>;

    void AddStatement(std::string name, Handler handler);
    void AddMethod(KindTest kind, std::string name, Handler handler);
    template <class T> void AddMethod(std::string name, std::function<void(T&, CommandCall&)> handler)
    {
        AddMethod([](TObject& o) { return dynamic_cast<T*>(&o) != nullptr; }, std::move(name),
                  [handler = std::move(handler)](CommandCall& c) { handler(dynamic_cast<T&>(*c.target), c); });
    }

    const Handler* Find(TObject* target, const std::string& upperName) const;

private:
    struct Row {
        KindTest kind; // empty for statements
        std::string name;
        Handler handler;
    };
    std::vector<Row> rows_;
};

// Splits at commas outside double quotes; an empty text before a comma is an argument, the text
// after the last comma only when it is not empty. Arguments are not trimmed.
std::vector<std::string> SplitArguments(std::string_view text);

// Carries out one statement (no target) or method call; false after a reported error.
bool ExecuteCommand(TInterpreter& interpreter, TScriptProcedure& procedure, TObject* target, const std::string& name,
                    std::string_view arguments, int line, bool notify);

// The launcher's own statements: MESSAGE, ERROR, WARNING, SETTITLE, SAVETOINI, LOADFROMINI,
// CLOSELAUNCHER, NEWAPPLICATION.
void RegisterCoreStatements(CommandTable& table);

} // namespace launcher
