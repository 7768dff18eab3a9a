// The window.external bridge: the members an external object lists and script calls into it.
#include "host_internal.h"

#include "platform/ansi.h"

#include <algorithm>
#include <cstdio>

namespace html {

std::vector<std::string> ExternalMemberNames(IDispatch* external)
{
    std::vector<std::string> names;
    if (!external)
        return names;
    com::ComPtr<IExternalMemberNames> lister;
    if (FAILED(external->QueryInterface(IExternalMemberNames::kIID, lister.ReceiveVoid())) || !lister)
        return names;
    if (FAILED(lister->GetExternalMemberNames(&names)))
        names.clear();
    return names;
}

HRESULT CallExternalMember(IDispatch* external, const std::string& name, std::vector<com::Variant> args,
                           com::Variant* result, std::string* error)
{
    // fail stores the message only when the caller gave a place for it, and hands back hr
    // unchanged so each exit is a single return.
    auto fail = [&](HRESULT hr, std::string text) {
        if (error)
            *error = std::move(text);
        return hr;
    };
    if (!external)
        return fail(E_POINTER, "window.external is not available");
    // Only names the object lists can be called, even when GetIDsOfNames would resolve other
    // names; an object without IExternalMemberNames therefore has nothing callable.
    std::vector<std::string> names = ExternalMemberNames(external);
    if (std::find(names.begin(), names.end(), name) == names.end())
        return fail(DISP_E_UNKNOWNNAME, "window.external has no member " + name);
    std::u16string wide = ansi::ToUtf16(name);
    LPOLESTR namePtr = wide.data();
    DISPID id = DISPID_UNKNOWN;
    if (HRESULT hr = external->GetIDsOfNames(IID_NULL, &namePtr, 1, LOCALE_USER_DEFAULT, &id); FAILED(hr))
        return fail(hr, "window.external has no member " + name);
    size_t count = args.size();
    EXCEPINFO excep;
    UINT argErr = 0;
    com::Variant out;
    HRESULT hr = com::InvokeById(external, id, DISPATCH_METHOD, std::move(args), &out, &excep, &argErr);
    // The three strings of the exception record are freed on every path, success included; only
    // the description is kept, for the DISP_E_EXCEPTION message.
    std::string description = com::AnsiFromBstr(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    if (SUCCEEDED(hr)) {
        if (result)
            *result = std::move(out);
        return hr;
    }
    // argErr counts from the last argument, as DISPPARAMS holds them.
    std::string argument = argErr < count ? " (argument " + std::to_string(count - argErr) + ")" : "";
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    // With three arguments, an argErr of 0 is reported as "(argument 3)" and an argErr of 2 as
    // "(argument 1)"; an argErr not below the count adds nothing. A DISP_E_EXCEPTION carries the
    // member's own description, or "failed" and the code in hex when it gave none.
    switch (hr) {
    case DISP_E_TYPEMISMATCH:
        return fail(hr, name + ": type mismatch" + argument);
    case DISP_E_OVERFLOW:
        return fail(hr, name + ": value out of range" + argument);
    case DISP_E_BADPARAMCOUNT:
        return fail(hr, name + ": wrong number of arguments");
    case DISP_E_PARAMNOTOPTIONAL:
        return fail(hr, name + ": argument not optional");
    case DISP_E_EXCEPTION:
        return fail(hr, name + ": " + (description.empty() ? std::string("failed ") + code : description));
    default:
        return fail(hr, name + ": automation error " + code);
    }
}

} // namespace html
