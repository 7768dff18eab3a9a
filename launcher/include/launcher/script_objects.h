// The script objects that live in the interpreter's name list.
#pragma once

#include "platform/vcl/sysutils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace launcher {

class TInterpreter;

// Kinds the interpreter frees when it deletes them (a mix-in, since some derive from other bases).
class TInterpreterOwned {
public:
    virtual ~TInterpreterOwned() = default;
};
class TScriptObject : public TObject, public TInterpreterOwned {};

// Objects the interpreter releases rather than frees (script windows: the framework destroys them
// once the messages already queued for them are handled). They are deleted first on a clear.
class TReleasedObject {
public:
    virtual ~TReleasedObject() = default;
    virtual void Release() = 0;
};

// Every other object in the list (sprites) belongs to someone else and is only removed.

// What deleting an entry of the name list does to its object, by kind: frees what the interpreter
// owns, releases windows, leaves everything else to its owner.
struct ScriptObjectDisposal {
    ScriptObjectDisposal() = default;
    // Lets a plain owning pointer to a script object become an entry's holder.
    template <class T> ScriptObjectDisposal(const std::default_delete<T>&) noexcept {}
    void operator()(TObject* object) const;
};
// An entry's hold on its object.
using ScriptObjectPtr = std::unique_ptr<TObject, ScriptObjectDisposal>;

class TScriptProcedure : public TScriptObject {
public:
    int FirstLine = 0;                               // index in Lines of the first body line
    const std::vector<std::string>* Lines = nullptr; // the interpreter's lines, not owned
    int LineCount = 0;
    TInterpreter* Interpreter = nullptr;
    std::string Name;
};

class TNumericVariable : public TScriptObject {
public:
    int32_t Value = 0;
    std::string Name;
};

class TStringVariable : public TScriptObject {
public:
    std::string Value;
    std::string Name;
};

// Refers to another object of the list, which it does not own; the list entry names it.
class TObjectVariable : public TScriptObject {
public:
    TObject* Object = nullptr;
};

// A named colour of a sprite's hot-spot images.
class THotSpot : public TScriptObject {
public:
    uint32_t Color = 0;
    TObject* Sprite = nullptr;
    std::string Name;
};

class EInternalInterpretterError : public Exception {
public:
    EInternalInterpretterError() : Exception("Specified index extends outside of procedure's boundaries.") {}
};

// The unchanged text of body line i (0-based) of a procedure.
const std::string& GetProcedureLine(const TScriptProcedure& procedure, int i);

} // namespace launcher
