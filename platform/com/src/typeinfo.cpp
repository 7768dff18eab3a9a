// Type library and type information objects made from a TypeLibraryDesc.
#include "platform/com/typeinfo.h"

#include "platform/com/bstr.h"
#include "platform/com/registrar.h"

#include <map>
#include <memory>

namespace com {

namespace {

// One type of the library, copied out of the description (the bound functions are left behind).
struct TypeEntry {
    std::string name;
    GUID guid{};
    // Every entry is given its kind explicitly by CreateTypeLib: interfaces are TKIND_DISPATCH and
    // classes TKIND_COCLASS.
    TYPEKIND kind = TKIND_DISPATCH;
    WORD flags = 0;
    std::string help;
    // The members come from Described, so their fn and invoke are cleared. Only the names, ids,
    // kinds, parameter lists, results and help texts are read from them here.
    std::vector<DispMember> members;
    // A class's interfaces: the type index and the IMPLTYPEFLAG_ flags.
    std::vector<std::pair<UINT, INT>> implemented;
};

// The library's types list holds all interfaces first and then all classes, each in description
// order. So an interface's type index equals its position in TypeLibraryDesc::interfaces.
struct LibraryData {
    std::string name;
    GUID libid{};
    WORD major = 0, minor = 0;
    LCID lcid = 0;
    std::string help;
    std::vector<TypeEntry> types;
};

// Other VARTYPEs pass through unchanged. For example, VT_BSTR stays VT_BSTR.
VARTYPE AutomationType(VARTYPE vt)
{
    // An OLE colour is an unsigned long to a browser; a missing result is void.
    if (vt == kVtOleColor)
        return VT_UI4;
    if (vt == VT_EMPTY || vt == kVtDeduce)
        return VT_VOID;
    return vt;
}

BSTR NewBstr(const std::string& ansi) { return BstrFromAnsi(ansi); }

// A null out pointer is skipped, so callers can ask for any subset of the text outputs.
void SetText(BSTR* out, const std::string& text)
{
    if (out)
        *out = NewBstr(text);
}

class TypeLibObject;

// Reads one entry of a library by its index. It holds a ComPtr to the library, and the library's
// data is only set in its constructor, so every index stored here stays valid.
class TypeInfoObject final : public Object<ITypeInfo> {
public:
    TypeInfoObject(ComPtr<TypeLibObject> library, UINT index);
    ~TypeInfoObject() override;

    HRESULT GetTypeAttr(TYPEATTR** attr) override;
    HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override;
    HRESULT GetVarDesc(UINT index, VARDESC** desc) override;
    HRESULT GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) override;
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override;
    HRESULT GetImplTypeFlags(UINT index, INT* flags) override;
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override;
    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) override;
    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override;
    HRESULT GetContainingTypeLib(ITypeLib** library, UINT* index) override;
    // GetTypeAttr allocates the TYPEATTR with plain new, so it is freed with delete here.
    void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }
    void ReleaseFuncDesc(FUNCDESC* desc) override;
    void ReleaseVarDesc(VARDESC* desc) override { delete desc; }

private:
    const TypeEntry& Entry() const;
    const DispMember* FindMember(MEMBERID id) const;

    ComPtr<TypeLibObject> library_;
    UINT index_;
    // Function descriptions handed out, with the parameter arrays they point into.
    std::map<FUNCDESC*, std::pair<std::unique_ptr<FUNCDESC>, std::unique_ptr<ELEMDESC[]>>> handedOut_;
};

// Owns the copied library data and answers ITypeLib calls from it. Each GetTypeInfo call creates a
// fresh TypeInfoObject, so two requests for the same index return distinct objects.
class TypeLibObject final : public Object<ITypeLib> {
public:
    explicit TypeLibObject(LibraryData data) : data_(std::move(data)) {}

    const LibraryData& Data() const { return data_; }

    UINT GetTypeInfoCount() override { return UINT(data_.types.size()); }
    HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        // The index is checked here, before a TypeInfoObject is built, which is what keeps
        // TypeInfoObject::Entry in range.
        if (index >= data_.types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        auto* made = new (std::nothrow) TypeInfoObject(ComPtr<TypeLibObject>(this), index);
        if (!made)
            return E_OUTOFMEMORY;
        made->InnerAddRef();
        *info = made;
        return S_OK;
    }
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override
    {
        if (!kind)
            return E_POINTER;
        if (index >= data_.types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *kind = data_.types[index].kind;
        return S_OK;
    }
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        // This is a linear search, and the first matching GUID wins. Interfaces come before
        // classes, so an interface that shares a GUID with a class shadows it.
        for (UINT i = 0; i < data_.types.size(); ++i)
            if (data_.types[i].guid == guid)
                return GetTypeInfo(i, info);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetLibAttr(TLIBATTR** attr) override
    {
        if (!attr)
            return E_POINTER;
        auto* a = new TLIBATTR;
        a->guid = data_.libid;
        a->lcid = data_.lcid;
        a->wMajorVerNum = data_.major;
        a->wMinorVerNum = data_.minor;
        *attr = a;
        return S_OK;
    }
    HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) override
    {
        // Index -1 describes the library itself. Any other negative or past-the-end index is
        // rejected; for example, with three types, index 3 gives TYPE_E_ELEMENTNOTFOUND.
        if (index != -1 && (index < 0 || size_t(index) >= data_.types.size()))
            return TYPE_E_ELEMENTNOTFOUND;
        const std::string& n = index == -1 ? data_.name : data_.types[size_t(index)].name;
        const std::string& h = index == -1 ? data_.help : data_.types[size_t(index)].help;
        SetText(name, n);
        SetText(docString, h);
        // There is no help file, so the context is 0 and the file is null.
        if (helpContext)
            *helpContext = 0;
        if (helpFile)
            *helpFile = nullptr;
        return S_OK;
    }
    void ReleaseTLibAttr(TLIBATTR* attr) override { delete attr; }

private:
    LibraryData data_;
};

TypeInfoObject::TypeInfoObject(ComPtr<TypeLibObject> library, UINT index) : library_(std::move(library)), index_(index)
{}

TypeInfoObject::~TypeInfoObject() = default;

const TypeEntry& TypeInfoObject::Entry() const { return library_->Data().types[index_]; }

// This is a linear scan by id, and the first member with that id is returned.
const DispMember* TypeInfoObject::FindMember(MEMBERID id) const
{
    for (const DispMember& m : Entry().members)
        if (m.id == id)
            return &m;
    return nullptr;
}

HRESULT TypeInfoObject::GetTypeAttr(TYPEATTR** attr)
{
    if (!attr)
        return E_POINTER;
    const TypeEntry& e = Entry();
    auto* a = new TYPEATTR;
    a->guid = e.guid;
    a->lcid = library_->Data().lcid;
    a->typekind = e.kind;
    // All members are reported as functions, so cFuncs matches the indexes GetFuncDesc accepts.
    // There are no variables.
    a->cFuncs = WORD(e.members.size());
    a->cImplTypes = WORD(e.implemented.size());
    // A class has no vtable. For other types, on a 64-bit build this is 7 × 8 = 56 bytes.
    a->cbSizeVft = e.kind == TKIND_COCLASS ? 0 : WORD(7 * sizeof(void*)); // the IDispatch table
    a->cbAlignment = WORD(sizeof(void*));
    a->wTypeFlags = e.flags;
    a->wMajorVerNum = library_->Data().major;
    a->wMinorVerNum = library_->Data().minor;
    *attr = a;
    return S_OK;
}

// The FUNCDESC and its ELEMDESC array are owned by handedOut_, keyed by the pointer returned,
// until ReleaseFuncDesc. Descriptions that are never released live as long as this object.
HRESULT TypeInfoObject::GetFuncDesc(UINT index, FUNCDESC** desc)
{
    if (!desc)
        return E_POINTER;
    *desc = nullptr;
    const TypeEntry& e = Entry();
    if (index >= e.members.size())
        return TYPE_E_ELEMENTNOTFOUND;
    const DispMember& m = e.members[index];
    auto d = std::make_unique<FUNCDESC>();
    std::unique_ptr<ELEMDESC[]> params;
    d->memid = m.id;
    d->funckind = FUNC_DISPATCH;
    d->invkind = INVOKEKIND(m.kind);
    d->cParams = SHORT(m.params.size());
    if (!m.params.empty()) {
        params = std::make_unique<ELEMDESC[]>(m.params.size());
        for (size_t i = 0; i < m.params.size(); ++i) {
            params[i].tdesc.vt = AutomationType(m.params[i].vt);
            // Every parameter is marked as input. Optional ones also get PARAMFLAG_FOPT and are
            // counted in cParamsOpt.
            params[i].paramdesc.wParamFlags = PARAMFLAG_FIN | (m.params[i].optional ? PARAMFLAG_FOPT : 0);
            if (m.params[i].optional)
                ++d->cParamsOpt;
        }
    }
    d->lprgelemdescParam = params.get();
    d->elemdescFunc.tdesc.vt = AutomationType(m.result);
    // Member slots follow the seven IDispatch entries. On a 64-bit build, index 0 is at 56 and
    // index 2 is at 72.
    d->oVft = SHORT((7 + index) * sizeof(void*));
    FUNCDESC* out = d.get();
    handedOut_.emplace(out, std::make_pair(std::move(d), std::move(params)));
    *desc = out;
    return S_OK;
}

// Erasing a pointer that was not handed out removes nothing.
void TypeInfoObject::ReleaseFuncDesc(FUNCDESC* desc) { handedOut_.erase(desc); }

HRESULT TypeInfoObject::GetVarDesc(UINT, VARDESC** desc)
{
    // The members are all functions (properties of a dual interface are get and put functions).
    if (!desc)
        return E_POINTER;
    *desc = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfoObject::GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count)
{
    if (!names || !count)
        return E_POINTER;
    *count = 0;
    const DispMember* m = FindMember(id);
    if (!m)
        return TYPE_E_ELEMENTNOTFOUND;
    // The member's name comes first, followed by its parameter names in order. The list is cut at
    // max; for example, two parameters with max 2 give the member name and the first parameter
    // name, with count 2.
    std::vector<std::string> all = {m->name};
    for (const DispParam& p : m->params)
        all.push_back(p.name);
    for (const std::string& n : all) {
        if (*count >= max)
            break;
        names[(*count)++] = NewBstr(n);
    }
    return S_OK;
}

HRESULT TypeInfoObject::GetRefTypeOfImplType(UINT index, HREFTYPE* ref)
{
    if (!ref)
        return E_POINTER;
    const TypeEntry& e = Entry();
    if (index >= e.implemented.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *ref = HREFTYPE(e.implemented[index].first);
    return S_OK;
}

HRESULT TypeInfoObject::GetImplTypeFlags(UINT index, INT* flags)
{
    if (!flags)
        return E_POINTER;
    const TypeEntry& e = Entry();
    if (index >= e.implemented.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *flags = e.implemented[index].second;
    return S_OK;
}

HRESULT TypeInfoObject::GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids)
{
    // Names are resolved by the same lookup dispatch uses, over this entry's members.
    return DispatchGetIDsOfNames(Entry().members, IID_NULL, names, count, ids);
}

HRESULT TypeInfoObject::GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile)
{
    const TypeEntry& e = Entry();
    std::string n = e.name, h = e.help;
    // MEMBERID_NIL asks about the type itself. For a member, empty help is replaced by
    // DefaultHelpString.
    if (id != MEMBERID_NIL) {
        const DispMember* m = FindMember(id);
        if (!m)
            return TYPE_E_ELEMENTNOTFOUND;
        n = m->name;
        h = m->help.empty() ? DefaultHelpString(*m) : m->help;
    }
    SetText(name, n);
    SetText(docString, h);
    if (helpContext)
        *helpContext = 0;
    if (helpFile)
        *helpFile = nullptr;
    return S_OK;
}

HRESULT TypeInfoObject::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    // Only refs listed in this entry's implemented types resolve, so an interface entry, whose
    // list is empty, resolves none.
    for (const auto& [type, flags] : Entry().implemented)
        if (type == ref)
            return library_->GetTypeInfo(type, info);
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfoObject::GetContainingTypeLib(ITypeLib** library, UINT* index)
{
    if (!library)
        return E_POINTER;
    *library = library_.Get();
    // The library pointer handed out carries its own reference for the caller.
    library_->AddRef();
    if (index)
        *index = index_;
    return S_OK;
}

// A null list gives an empty vector. The copies drop fn and invoke, so the library keeps no
// callables.
std::vector<DispMember> Described(const std::vector<DispMember>* members)
{
    std::vector<DispMember> out;
    if (!members)
        return out;
    for (const DispMember& m : *members) {
        DispMember copy = m;
        copy.fn.reset();
        copy.invoke = nullptr;
        out.push_back(std::move(copy));
    }
    return out;
}

} // namespace

std::string DefaultHelpString(const DispMember& member)
{
    // For example, a method named Open gives "method Open". Any kind other than DISPATCH_METHOD,
    // such as a property get, gives "property " plus the name.
    return (member.kind == DISPATCH_METHOD ? "method " : "property ") + member.name;
}

HRESULT CreateTypeLib(const TypeLibraryDesc& description, ITypeLib** library)
{
    if (!library)
        return E_POINTER;
    *library = nullptr;
    LibraryData data;
    data.name = description.name;
    data.libid = description.libid;
    data.major = description.major;
    data.minor = description.minor;
    data.lcid = description.lcid;
    data.help = description.helpString;
    // Returns the first interface with that IID, or -1. Because interfaces are pushed first and in
    // order, this position is also the type index.
    auto indexOf = [&description](REFIID iid) -> int {
        for (size_t i = 0; i < description.interfaces.size(); ++i)
            if (description.interfaces[i].iid == iid)
                return int(i);
        return -1;
    };
    for (const InterfaceDesc& i : description.interfaces) {
        TypeEntry e;
        e.name = i.name;
        e.guid = i.iid;
        e.kind = TKIND_DISPATCH;
        // A plain dispinterface is only dispatchable. Otherwise the type is marked dual and
        // OLE-automation compatible.
        e.flags = i.dispinterface ? TYPEFLAG_FDISPATCHABLE
                                  : WORD(TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE);
        e.help = i.helpString;
        e.members = Described(i.members);
        data.types.push_back(std::move(e));
    }
    for (const CoClassDesc& c : description.classes) {
        TypeEntry e;
        e.name = c.name;
        e.guid = c.clsid;
        e.kind = TKIND_COCLASS;
        e.flags = TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL;
        e.help = c.helpString;
        const int interfaceIndex = indexOf(c.defaultInterface);
        // A class whose default interface is not among the interfaces fails the whole call, and no
        // library is made.
        if (interfaceIndex < 0)
            return E_INVALIDARG;
        e.implemented.emplace_back(UINT(interfaceIndex), IMPLTYPEFLAG_FDEFAULT);
        // IID_NULL means the class has no default source interface.
        if (c.defaultSource != IID_NULL) {
            const int sourceIndex = indexOf(c.defaultSource);
            if (sourceIndex < 0)
                return E_INVALIDARG;
            e.implemented.emplace_back(UINT(sourceIndex), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
        }
        data.types.push_back(std::move(e));
    }
    auto* made = new (std::nothrow) TypeLibObject(std::move(data));
    if (!made)
        return E_OUTOFMEMORY;
    made->InnerAddRef();
    *library = made;
    return S_OK;
}

// A new library is built on each call. The returned type info keeps it alive through its library
// reference after the local ComPtr goes away.
HRESULT TypeInfoOf(const TypeLibraryDesc& description, REFGUID guid, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    ComPtr<ITypeLib> library;
    HRESULT hr = CreateTypeLib(description, library.Receive());
    if (FAILED(hr))
        return hr;
    return library->GetTypeInfoOfGuid(guid, info);
}

HRESULT DescribedTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT DescribedTypeInfo(const TypeLibraryDesc& description, REFIID iid, UINT index, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    // The IID lookup searches every type, so a class GUID would also match here.
    return TypeInfoOf(description, iid, info);
}

} // namespace com
