// The interpreter of the launcher's script language: loads a script, keeps every named script
// object in one case-insensitive sorted name list, and runs procedures line by line.
#pragma once

#include "launcher/commands.h"
#include "launcher/message_dialogs.h"
#include "launcher/properties.h"
#include "launcher/script_objects.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace launcher {

// The statement and property tables start with nothing but "ENDIF", which belongs to the IF
// blocks; the program adds the statements of the subsystems its scripts may use.
class TInterpreter : public TObject {
public:
    // Deepest nesting of procedure runs (calls, method calls, events fired by statements); a call
    // beyond it is a line error rather than a stack overflow.
    static constexpr int kMaxRunDepth = 200;

    explicit TInterpreter(IMessageDialogs& dialogs);
    ~TInterpreter() override;
    TInterpreter(const TInterpreter&) = delete;
    TInterpreter& operator=(const TInterpreter&) = delete;

    // Set by CLOSELAUNCHER and by launches that close the launcher; cleared once OnClose was called.
    bool CloseRequested = false;
    std::function<void(TInterpreter& sender)> OnClose;
    // True once the application has received its quit message: no further line runs.
    std::function<bool()> OnQueryTerminated;
    // The application title (task-bar text).
    std::function<void(const std::string&)> OnSetTitle;

    // Clear, read the file's lines (split at CR LF, CR or LF), Parse. An unreadable file raises
    // EFOpenError; a file above kMaxScriptBytes raises EReadError.
    void LoadFromFile(const std::string& fileName);
    static constexpr size_t kMaxScriptBytes = size_t(64) << 20;
    // As LoadFromFile, for a script already in memory.
    void LoadFromText(std::string_view text);
    void Parse();

    int IndexOf(std::string_view name) const;
    TObject* Find(std::string_view name) const;
    TScriptProcedure* FindProcedure(std::string_view name) const;
    int Count() const { return int(objects_.size()); }
    const std::string& NameAt(int index) const { return objects_.at(size_t(index)).first; }
    TObject* ObjectAt(int index) const { return objects_.at(size_t(index)).second.get(); }
    // Stores an object under a name. An entry of that name takes the new object; the object it held
    // stays alive until the list is cleared, since others may still refer to it. What a deletion
    // does to the object is ScriptObjectDisposal's rule: owned kinds are freed, windows released,
    // sprites left to their view.
    void AddObject(const std::string& name, ScriptObjectPtr object);
    template <class T> T& AddObject(const std::string& name, std::unique_ptr<T> object)
    {
        T& stored = *object;
        AddObject(name, ScriptObjectPtr(object.release()));
        return stored;
    }

    // Runs a procedure (or none); false when one of its lines failed. An outermost run with notify
    // calls OnClose when a close was requested.
    bool Run(TScriptProcedure* procedure, bool notify);
    int RunDepth() const { return runDepth_; }
    // Deletes every object, windows first. While a procedure runs (a dialog or a message pump may
    // have let the close in), the clear waits until the outermost run has returned, and no further
    // line runs in between.
    void Clear();
    bool ClearPending() const { return clearPending_; }
    // A close has come in: the list waits to be cleared, or the application is ending. What a
    // suspended line still has to do should be left undone.
    bool Closing() const { return clearPending_ || Terminated(); }
    void DeleteObject(int index);

    const std::vector<std::string>& Lines() const { return lines_; }
    IMessageDialogs& Dialogs() { return dialogs_; }
    PropertyTable& Properties() { return properties_; }
    CommandTable& Commands() { return commands_; }

    // Shows lead, line number and the procedure tail in an error dialog.
    void LineError(const TScriptProcedure& procedure, const std::string& lead, int line);

private:
    void ClearNow();
    bool Terminated() const { return OnQueryTerminated && OnQueryTerminated(); }

    IMessageDialogs& dialogs_;
    std::vector<std::string> lines_;
    std::vector<std::pair<std::string, ScriptObjectPtr>> objects_; // sorted without regard to case
    std::vector<ScriptObjectPtr> replaced_;                        // replaced entries, kept until a clear
    PropertyTable properties_;
    CommandTable commands_;
    int runDepth_ = 0;
    bool clearPending_ = false;
};

// Body line i (0-based) of a procedure prepared and carried out; the index of the next line, or -1
// after an error that was shown.
int ExecuteLine(TScriptProcedure& procedure, int i);

// The term rules: number, quoted string, object.property, name.
TScriptValue EvaluateTerm(TInterpreter& interpreter, std::string_view text);
TScriptValue ReadProperty(TInterpreter& interpreter, TObject& object, std::string_view name);
bool WriteProperty(TInterpreter& interpreter, TScriptProcedure& procedure, TObject& object, std::string_view name,
                   int line, const TScriptValue& value);
struct ConditionResult {
    bool value = true;
    std::string error;
};
ConditionResult EvaluateCondition(TInterpreter& interpreter, std::string_view condition);

} // namespace launcher
