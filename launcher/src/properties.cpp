/*
 * Keeps property readers and writers as rows of name, object-kind test and handler, in
 * registration order. Read and FindWriter scan the rows and take the first whose name and kind
 * test match, and a writer must also match the value's kind. When nothing matches, Read returns
 * the Error value and FindWriter returns null.
 */
#include "launcher/properties.h"

#include "launcher/interpreter.h"

namespace launcher {

void PropertyWrite::Fail(const std::string& lead) const { interpreter.LineError(procedure, lead, line); }

void PropertyTable::AddReader(KindTest kind, std::string name, Reader read)
{
    readers_.push_back({std::move(kind), std::move(name), std::move(read)});
}

void PropertyTable::AddWriter(KindTest kind, std::string name, TScriptValue::Kind valueKind, Writer write)
{
    writers_.push_back({std::move(kind), std::move(name), valueKind, std::move(write)});
}

TScriptValue PropertyTable::Read(TObject& object, const std::string& name) const
{
    for (const ReadRow& row : readers_)
        if (row.name == name && row.kind(object))
            return row.read(object);
    return TScriptValue::Error();
}

const PropertyTable::Writer* PropertyTable::FindWriter(TObject& object, const std::string& name,
                                                       TScriptValue::Kind valueKind) const
{
    for (const WriteRow& row : writers_)
        if (row.name == name && row.valueKind == valueKind && row.kind(object))
            return &row.write;
    return nullptr;
}

} // namespace launcher
