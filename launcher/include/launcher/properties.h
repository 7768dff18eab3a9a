// The property tables of the script language: which properties each kind of object lets a script
// read and assign. Each kind of object adds its own rows, so new kinds plug in without touching the
// evaluator.
#pragma once

#include "launcher/script_value.h"

#include <functional>
#include <string>
#include <vector>

namespace launcher {

class TInterpreter;
class TScriptProcedure;

// What a property write has at hand: the value and the means to report a line error.
struct PropertyWrite {
    TInterpreter& interpreter;
    TScriptProcedure& procedure;
    int line;
    const TScriptValue& value;
    // Shows lead + line number + procedure tail; the write then returns false.
    void Fail(const std::string& lead) const;
};

class PropertyTable {
public:
    using KindTest = std::function<bool(TObject&)>;
    using Reader = std::function<TScriptValue(TObject&)>;
    using Writer = std::function<bool(TObject&, const PropertyWrite&)>;

    void AddReader(KindTest kind, std::string name, Reader read);
    void AddWriter(KindTest kind, std::string name, TScriptValue::Kind valueKind, Writer write);

    template <class T> void AddReader(std::string name, std::function<TScriptValue(T&)> read)
    {
        AddReader([](TObject& o) { return dynamic_cast<T*>(&o) != nullptr; }, std::move(name),
                  [read = std::move(read)](TObject& o) { return read(dynamic_cast<T&>(o)); });
    }
    template <class T>
    void AddWriter(std::string name, TScriptValue::Kind valueKind, std::function<bool(T&, const PropertyWrite&)> write)
    {
        AddWriter(
            [](TObject& o) { return dynamic_cast<T*>(&o) != nullptr; }, std::move(name), valueKind,
            [write = std::move(write)](TObject& o, const PropertyWrite& w) { return write(dynamic_cast<T&>(o), w); });
    }

    // Error when the object's kind has no readable property of that (upper-cased) name.
    TScriptValue Read(TObject& object, const std::string& name) const;
    // The first row whose kind, name and value kind match, or null.
    const Writer* FindWriter(TObject& object, const std::string& name, TScriptValue::Kind valueKind) const;

private:
    struct ReadRow {
        KindTest kind;
        std::string name;
        Reader read;
    };
    struct WriteRow {
        KindTest kind;
        std::string name;
        TScriptValue::Kind valueKind;
        Writer write;
    };
    std::vector<ReadRow> readers_;
    std::vector<WriteRow> writers_;
};

} // namespace launcher
