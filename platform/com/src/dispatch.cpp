/*
 * Implements IDispatch on top of a table of DispMember entries, each giving a member's id, kind,
 * name, parameter list, result type and an invoke function. DispatchGetIDsOfNames maps a member
 * name and its parameter names to ids without regard to case. DispatchInvoke picks the entry from
 * the id and the invoke flags, places named and positional arguments into parameter slots, and
 * coerces each one to its declared type or fills its default. It then calls the entry and returns
 * its result. InvokeById and InvokeByName are the caller's side, building DISPPARAMS for another
 * IDispatch.
 */
#include "platform/com/dispatch.h"

#include "platform/ansi.h"

#include <algorithm>
#include <limits>

namespace com {

namespace {

std::string NameOf(LPCOLESTR name) { return name ? ansi::FromUtf16(std::u16string_view(name)) : std::string(); }

const DispMember* FindKind(const std::vector<DispMember>& members, DISPID id, WORD kind)
{
    for (const DispMember& m : members)
        if (m.id == id && m.kind == kind)
            return &m;
    return nullptr;
}

bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// Coerces one argument to its declared type; a typed object must have the declared interface.
HRESULT Coerce(const VARIANT& in, VARTYPE declared, Variant& out, const IID& objectIid = IID_NULL)
{
    // With a required interface, the value is first coerced to an object and then asked for that
    // interface, which is released straight away. out keeps the coerced object, and a null object
    // passes.
    if ((declared == VT_DISPATCH || declared == VT_UNKNOWN) && objectIid != IID_NULL) {
        HRESULT hr = VariantChangeType(&out, &in, 0, declared);
        if (FAILED(hr) || !out.punkVal)
            return hr;
        ComPtr<IUnknown> typed;
        if (FAILED(out.punkVal->QueryInterface(objectIid, typed.ReceiveVoid())) || !typed) {
            out.Clear();
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    }
    if (declared == VT_VARIANT)
        return VariantCopyInd(&out, &in);
    if (declared == kVtOleColor) {
        Variant wide;
        HRESULT hr = VariantChangeType(&wide, &in, 0, VT_I8);
        if (FAILED(hr))
            return hr;
        // The color is taken as 64 bits so both signed and unsigned 32-bit forms fit: -1 becomes
        // 0xFFFFFFFF, while 4294967296 overflows.
        if (wide.llVal < std::numeric_limits<int32_t>::min() || wide.llVal > int64_t(UINT32_MAX))
            return DISP_E_OVERFLOW;
        out.Clear();
        out.vt = VT_UI4;
        out.ulVal = ULONG(uint32_t(wide.llVal));
        return S_OK;
    }
    return VariantChangeType(&out, &in, 0, declared);
}

} // namespace

HRESULT DispatchGetIDsOfNames(const std::vector<DispMember>& members, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* ids)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    // Only the first name is a member name. The rest are its parameter names, searched in every
    // entry that shares the member's id (for example a get and a put), and each is answered with
    // the parameter's index.
    std::string want = NameOf(names[0]);
    const DispMember* found = nullptr;
    for (const DispMember& m : members)
        if (ansi::EqualNoCase(m.name, want)) {
            found = &m;
            break;
        }
    if (!found)
        return DISP_E_UNKNOWNNAME;
    ids[0] = found->id;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < count; ++i) {
        std::string param = NameOf(names[i]);
        for (const DispMember& m : members) {
            if (m.id != found->id)
                continue;
            for (size_t p = 0; p < m.params.size(); ++p)
                if (ansi::EqualNoCase(m.params[p].name, param))
                    ids[i] = DISPID(p);
        }
        // An unknown parameter name makes the call return DISP_E_UNKNOWNNAME, but the ids of the
        // names that did match are still filled.
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchInvoke(const std::vector<DispMember>& members, void* self, DISPID id, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    DISPPARAMS none;
    if (!params)
        params = &none;
    if (params->cArgs > 0 && !params->rgvarg)
        return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs || (params->cNamedArgs > 0 && !params->rgdispidNamedArgs))
        return E_INVALIDARG;

    // Which member: puts by their kind (putref preferred for an object value when both are asked for),
    // else a method, else a property get.
    const DispMember* m = nullptr;
    const UINT cArgs = params->cArgs;
    const UINT cNamed = params->cNamedArgs;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        bool objectValue = cArgs > 0 && ((params->rgvarg[0].vt & VT_TYPEMASK) == VT_DISPATCH ||
                                         (params->rgvarg[0].vt & VT_TYPEMASK) == VT_UNKNOWN);
        // Example: PROPERTYPUT alone with a VT_DISPATCH value looks for a put entry first and,
        // lacking one, falls back to the putref entry below; PROPERTYPUTREF alone goes straight to
        // putref.
        if ((flags & DISPATCH_PROPERTYPUTREF) && (objectValue || !(flags & DISPATCH_PROPERTYPUT)))
            m = FindKind(members, id, DISPATCH_PROPERTYPUTREF);
        if (!m && (flags & DISPATCH_PROPERTYPUT))
            m = FindKind(members, id, DISPATCH_PROPERTYPUT);
        if (!m && ((flags & DISPATCH_PROPERTYPUTREF) || objectValue))
            m = FindKind(members, id, DISPATCH_PROPERTYPUTREF); // an object assigned with a plain put
    } else {
        if (flags & DISPATCH_METHOD)
            m = FindKind(members, id, DISPATCH_METHOD);
        if (!m && (flags & DISPATCH_PROPERTYGET))
            m = FindKind(members, id, DISPATCH_PROPERTYGET);
    }
    if (!m)
        return DISP_E_MEMBERNOTFOUND;

    const bool isPut = m->kind == DISPATCH_PROPERTYPUT || m->kind == DISPATCH_PROPERTYPUTREF;
    const size_t nParams = m->params.size();
    // For a put, the last parameter is the assigned value, so only the parameters before it can be
    // given by index.
    const size_t nIndexed = isPut ? (nParams ? nParams - 1 : 0) : nParams;
    std::vector<int> slot(nParams, -1); // index into rgvarg, -1 when not given
    int valueIndex = -1;
    // Named arguments occupy rgvarg[0..cNamed-1], with rgdispidNamedArgs[k] naming the parameter
    // of rgvarg[k]; an unknown or repeated index is rejected with argErr set to k.
    for (UINT k = 0; k < cNamed; ++k) {
        DISPID named = params->rgdispidNamedArgs[k];
        if (isPut && named == DISPID_PROPERTYPUT) {
            valueIndex = int(k);
        } else if (named >= 0 && size_t(named) < nIndexed && slot[size_t(named)] < 0) {
            slot[size_t(named)] = int(k);
        } else {
            if (argErr)
                *argErr = k;
            return DISP_E_PARAMNOTFOUND;
        }
    }
    UINT firstPositional = cNamed;
    if (isPut && valueIndex < 0) {
        if (cArgs == cNamed)
            return DISP_E_BADPARAMCOUNT;
        valueIndex = int(cNamed); // the last argument in natural order
        firstPositional = cNamed + 1;
    }
    // Positional arguments sit in reverse after the named ones, so parameter j takes rgvarg[cArgs
    // - 1 - j]. Example: a put Item(2) = x with the value named has cArgs 2, cNamed 1 and rgvarg
    // {x, 2}, so slot[0] becomes 1 (the 2) and the value slot becomes 0 (the x).
    const size_t positional = cArgs - firstPositional;
    if (positional > nIndexed)
        return DISP_E_BADPARAMCOUNT;
    for (size_t j = 0; j < positional; ++j) {
        if (slot[j] >= 0) {
            if (argErr)
                *argErr = UINT(slot[j]);
            return DISP_E_PARAMNOTFOUND;
        }
        slot[j] = int(cArgs - 1 - j);
    }
    if (isPut && nParams)
        slot[nParams - 1] = valueIndex;

    std::vector<Variant> args(nParams);
    for (size_t i = 0; i < nParams; ++i) {
        const DispParam& p = m->params[i];
        int at = slot[i];
        // A missing-argument marker counts as not given unless the parameter is declared VT_ERROR
        // or VT_VARIANT, and a VT_VARIANT parameter with a default value still takes the default.
        bool given = at >= 0 && !(IsMissing(params->rgvarg[at]) && p.vt != VT_ERROR && p.vt != VT_VARIANT);
        if (at >= 0 && IsMissing(params->rgvarg[at]) && p.vt == VT_VARIANT && p.defaultValue.vt != VT_EMPTY)
            given = false;
        if (!given) {
            // A required parameter that is absent gives DISP_E_PARAMNOTOPTIONAL when the caller
            // sent a marker for it, or DISP_E_BADPARAMCOUNT when too few arguments came at all.
            if (!p.optional) {
                if (at >= 0) {
                    if (argErr)
                        *argErr = UINT(at);
                    return DISP_E_PARAMNOTOPTIONAL;
                }
                return DISP_E_BADPARAMCOUNT;
            }
            HRESULT hr = S_OK;
            if (p.defaultValue.vt != VT_EMPTY)
                hr = Coerce(p.defaultValue, p.vt, args[i]);
            else if (p.vt == VT_VARIANT)
                args[i] = Variant::Missing();
            else
                hr = Coerce(Variant(), p.vt, args[i]);
            if (FAILED(hr))
                return hr;
            continue;
        }
        HRESULT hr = Coerce(params->rgvarg[at], p.vt, args[i], p.objectIid);
        if (FAILED(hr)) {
            if (argErr)
                *argErr = UINT(at);
            // An unsupported type in the caller's argument is reported as a plain mismatch at that
            // argument's index.
            return hr == DISP_E_BADVARTYPE ? DISP_E_TYPEMISMATCH : hr;
        }
    }

    VARIANT out;
    VariantInit(&out);
    // The expected result type is set before the call for the invoke function to fill; an
    // OLE_COLOR result is handed back as VT_UI4.
    out.vt = m->result == kVtOleColor ? VARTYPE(VT_UI4) : m->result;
    HRESULT hr = m->invoke(m->fn.get(), self, args.data(), &out);
    if (FAILED(hr)) {
        VariantInit(&out);
        if (excepInfo) {
            *excepInfo = EXCEPINFO();
            excepInfo->scode = hr;
        }
        // A failing member is reported as DISP_E_EXCEPTION, with its own HRESULT in scode, and the
        // caller's result is left as it was.
        return DISP_E_EXCEPTION;
    }
    if (m->result == VT_EMPTY)
        VariantInit(&out);
    if (result) {
        VariantClear(result);
        *result = out;
    } else {
        VariantClear(&out);
    }
    return S_OK;
}

HRESULT InvokeById(IDispatch* target, DISPID id, WORD flags, std::vector<Variant> args, Variant* result,
                   EXCEPINFO* excepInfo, UINT* argErr)
{
    if (!target)
        return E_POINTER;
    // The VARIANTs in reversed are plain copies that borrow from args, which stays alive until
    // Invoke returns; nothing clears them.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS dp;
    dp.rgvarg = reversed.empty() ? nullptr : reversed.data();
    dp.cArgs = UINT(reversed.size());
    // A put names its trailing argument DISPID_PROPERTYPUT, which marks rgvarg[0], the last
    // argument in natural order, as the value.
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && !reversed.empty()) {
        dp.rgdispidNamedArgs = &putId;
        dp.cNamedArgs = 1;
    }
    Variant local;
    // Receive clears the caller's old result first; with no result, local takes the value and its
    // destructor frees it.
    HRESULT hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result ? result->Receive() : &local,
                                excepInfo, argErr);
    return hr;
}

HRESULT InvokeByName(IDispatch* target, std::u16string_view name, WORD flags, std::vector<Variant> args,
                     Variant* result)
{
    if (!target)
        return E_POINTER;
    // The copy provides the NUL-terminated string GetIDsOfNames reads, which a string_view does
    // not guarantee.
    std::u16string n(name);
    LPOLESTR names[] = {n.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    return InvokeById(target, id, flags, std::move(args), result);
}

} // namespace com
