// Prints a control's type information: read only through IProvideClassInfo and ITypeInfo.
#include "describe.h"

#include "platform/com.h"
#include "platform/com/ole.h"

namespace ctlhost {

namespace {

// Takes ownership of the string: it is converted, then freed; a null string gives "".
std::string Take(BSTR s)
{
    std::string text = s ? com::AnsiFromBstr(s) : std::string();
    SysFreeString(s);
    return text;
}

const char* KindName(INVOKEKIND kind, bool events)
{
    // Every member of a source interface is labelled "event", whatever its invoke kind.
    if (events)
        return "event";
    switch (kind) {
    case INVOKE_PROPERTYGET:
        return "propget";
    case INVOKE_PROPERTYPUT:
        return "propput";
    case INVOKE_PROPERTYPUTREF:
        return "propputref";
    default:
        return "method";
    }
}

// One interface: its header line, then a line a member.
void PrintInterface(ITypeInfo* info, bool events, std::FILE* out)
{
    BSTR name = nullptr, doc = nullptr;
    // MEMBERID_NIL asks for the interface's own name and help string.
    info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr);
    std::fprintf(out, "%s %s \"%s\"\n", events ? "events" : "interface", Take(name).c_str(), Take(doc).c_str());
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)) || !attr)
        return;
    // The count is copied because attr must not be used after ReleaseTypeAttr.
    const WORD functions = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < functions; ++i) {
        FUNCDESC* desc = nullptr;
        // A member whose description fails is skipped; the rest are still printed.
        if (FAILED(info->GetFuncDesc(i, &desc)) || !desc)
            continue;
        BSTR memberName = nullptr, help = nullptr;
        info->GetDocumentation(desc->memid, &memberName, &help, nullptr, nullptr);
        std::fprintf(out, "  %-10s %5d %-24s params %d  \"%s\"\n", KindName(desc->invkind, events), int(desc->memid),
                     Take(memberName).c_str(), int(desc->cParams), Take(help).c_str());
        info->ReleaseFuncDesc(desc);
    }
}

} // namespace

int DescribeControl(const std::string& progId, std::FILE* out)
{
    com::ComPtr<IUnknown> control;
    // Created by its registered name and asked only for IUnknown; the other interfaces are queried
    // from it.
    HRESULT hr = com::CreateInstanceByName(progId, IID_IUnknown, control.ReceiveVoid());
    if (FAILED(hr) || !control) {
        std::fprintf(stderr, "ctlhost: %s: cannot create the control (0x%08X); is its module registered?\n",
                     progId.c_str(), unsigned(hr));
        return 1;
    }
    com::ComPtr<ITypeInfo> coclass;
    // Class information comes only through IProvideClassInfo; a control without it is reported as
    // giving none.
    auto classInfo = control.As<IProvideClassInfo>();
    if (!classInfo || FAILED(classInfo->GetClassInfo(coclass.Receive())) || !coclass) {
        std::fprintf(stderr, "ctlhost: %s: the control gives no class information\n", progId.c_str());
        return 1;
    }
    BSTR name = nullptr, doc = nullptr;
    coclass->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr);
    std::fprintf(out, "class %s \"%s\"\n", Take(name).c_str(), Take(doc).c_str());
    TYPEATTR* attr = nullptr;
    // Here the class line is already printed and 1 is returned with no message.
    if (FAILED(coclass->GetTypeAttr(&attr)) || !attr)
        return 1;
    const WORD implemented = attr->cImplTypes;
    coclass->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < implemented; ++i) {
        INT flags = 0;
        HREFTYPE ref = 0;
        com::ComPtr<ITypeInfo> info;
        // Each implemented interface is resolved through its type reference; any failing step
        // skips just that interface.
        if (FAILED(coclass->GetImplTypeFlags(i, &flags)) || FAILED(coclass->GetRefTypeOfImplType(i, &ref)) ||
            FAILED(coclass->GetRefTypeInfo(ref, info.Receive())) || !info)
            continue;
        // IMPLTYPEFLAG_FSOURCE marks an interface the control fires events through.
        PrintInterface(info.Get(), (flags & IMPLTYPEFLAG_FSOURCE) != 0, out);
    }
    std::fflush(out);
    return 0;
}

} // namespace ctlhost
