// IDispatch and dispatch tables: late-bound access to an object's members, described in C++.
//
// A DispatchTable lists an object's members (name, DISPID, kind, parameter and result types) and binds
// each to a member function. It answers GetIDsOfNames without regard to case and runs Invoke with the
// argument handling a script host expects: arguments coerced to the declared types, optional arguments,
// named arguments, property get, put and putref (also with index parameters) and the default member
// (DISPID 0).
#pragma once

#include "platform/com/variant.h"

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

struct ITypeInfo;

struct DISPPARAMS {
    VARIANTARG* rgvarg = nullptr;        // arguments in reverse order
    DISPID* rgdispidNamedArgs = nullptr; // ids of the first cNamedArgs entries of rgvarg
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

struct EXCEPINFO {
    WORD wCode = 0;
    WORD wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    DWORD dwHelpContext = 0;
    void* pvReserved = nullptr;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
    SCODE scode = 0;
};

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;
constexpr DISPID DISPID_BACKCOLOR = -501;
constexpr DISPID DISPID_FONT = -512;
constexpr DISPID DISPID_FORECOLOR = -513;
constexpr DISPID DISPID_BORDERVISIBLE = -519;
constexpr DISPID DISPID_APPEARANCE = -520;
constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
constexpr DISPID DISPID_AMBIENT_FONT = -703;
constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
constexpr DISPID DISPID_AMBIENT_APPEARANCE = -716;

struct IDispatch : IUnknown {
    static constexpr IID kIID = com::Guid("{00020400-0000-0000-C000-000000000046}");
    using Base = IUnknown;
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr) = 0;

protected:
    ~IDispatch() = default;
};
inline constexpr IID IID_IDispatch = IDispatch::kIID;
using LPDISPATCH = IDispatch*;

namespace com {

inline Variant Variant::Dispatch(IDispatch* d)
{
    Variant r;
    r.vt = VT_DISPATCH;
    r.pdispVal = d;
    if (d)
        d->AddRef();
    return r;
}

// Declared types beyond the VARTYPEs: an OLE colour accepts any integer whose 32 bits are the colour
// (scripts write 0x80000005 as a negative long as well as a large positive number) and comes back as VT_UI4.
constexpr VARTYPE kVtOleColor = 0x0FF0;
// A parameter type deduced from the C++ signature.
constexpr VARTYPE kVtDeduce = 0x0FFF;

// One parameter of a member: its name (for named arguments), declared type and default.
struct DispParam {
    std::string name;
    VARTYPE vt = kVtDeduce;
    bool optional = false;
    Variant defaultValue; // VT_EMPTY: a missing VARIANT parameter arrives as VT_ERROR / DISP_E_PARAMNOTFOUND
    IID objectIid{};      // for a typed object parameter: the interface the object must have
    DispParam() = default;
    DispParam(const char* n) : name(n) {}
    DispParam(const char* n, VARTYPE t) : name(n), vt(t) {}
    static DispParam Optional(const char* n, Variant def = Variant(), VARTYPE t = kVtDeduce)
    {
        DispParam p(n, t);
        p.optional = true;
        p.defaultValue = std::move(def);
        return p;
    }
};

// Calls a bound member with its arguments already coerced to the declared types, in declaration order.
// `result` arrives with its vt set to the declared result type and nothing else; on success it holds
// the result.
using DispInvoker = HRESULT (*)(void* fn, void* self, VARIANT* args, VARIANT* result);

struct DispMember {
    DISPID id = DISPID_UNKNOWN;
    std::string name;
    WORD kind = DISPATCH_METHOD;   // exactly one of the DISPATCH_ flags
    std::vector<DispParam> params; // for a put or putref, the last one is the new value
    VARTYPE result = VT_EMPTY;     // VT_EMPTY: none
    std::shared_ptr<void> fn;      // the bound member function
    DispInvoker invoke = nullptr;
    std::string help;              // the help string type information shows; empty: the default one
};

// A member of an event interface, described for type information (nothing is bound to it).
inline DispMember EventMember(DISPID id, const char* name, std::vector<DispParam> params = {},
                              VARTYPE result = VT_EMPTY, std::string help = {})
{
    DispMember m;
    m.id = id;
    m.name = name;
    m.params = std::move(params);
    m.result = result;
    m.help = std::move(help);
    return m;
}

namespace detail {

template <class T> struct IsInterfacePtr : std::false_type {};
template <class T> struct IsInterfacePtr<T*> : std::bool_constant<std::is_base_of_v<IUnknown, T>> {};

template <class T> constexpr VARTYPE VtOf()
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, BSTR> || std::is_same_v<U, const OLECHAR*> || std::is_same_v<U, const char*>)
        return VT_BSTR;
    else if constexpr (std::is_same_v<U, double>)
        return VT_R8;
    else if constexpr (std::is_same_v<U, float>)
        return VT_R4;
    else if constexpr (std::is_same_v<U, bool>)
        return VT_BOOL;
    else if constexpr (std::is_same_v<U, int8_t> || std::is_same_v<U, char>)
        return VT_I1;
    else if constexpr (std::is_same_v<U, uint8_t>)
        return VT_UI1;
    else if constexpr (std::is_same_v<U, int16_t>)
        return VT_I2;
    else if constexpr (std::is_same_v<U, uint16_t>)
        return VT_UI2;
    else if constexpr (std::is_same_v<U, int32_t>)
        return VT_I4;
    else if constexpr (std::is_same_v<U, uint32_t>)
        return VT_UI4;
    else if constexpr (std::is_same_v<U, int64_t>)
        return VT_I8;
    else if constexpr (std::is_same_v<U, uint64_t>)
        return VT_UI8;
    else if constexpr (std::is_same_v<U, CY>)
        return VT_CY;
    else if constexpr (std::is_same_v<U, VARIANT> || std::is_same_v<U, Variant>)
        return VT_VARIANT;
    else if constexpr (std::is_same_v<U, IUnknown*>)
        return VT_UNKNOWN;
    else if constexpr (IsInterfacePtr<U>::value && std::is_base_of_v<IDispatch, std::remove_pointer_t<U>>)
        return VT_DISPATCH;
    else if constexpr (IsInterfacePtr<U>::value)
        return VT_UNKNOWN;
    else {
        static_assert(sizeof(T) == 0, "no automation type for this C++ type");
        return VT_EMPTY;
    }
}

// Turns a coerced argument into the C++ parameter and keeps what it needs alive for the call.
template <class T> struct ArgHolder {
    using U = std::remove_cvref_t<T>;
    std::string ansi;
    U value{};
    ComPtr<IUnknown> held;
    HRESULT Load(VARIANT& v)
    {
        VARTYPE declared = v.vt;
        if constexpr (std::is_same_v<U, const char*>) {
            ansi = AnsiFromBstr(v.bstrVal);
            value = ansi.c_str();
        } else if constexpr (std::is_same_v<U, BSTR> || std::is_same_v<U, const OLECHAR*>) {
            value = v.bstrVal;
        } else if constexpr (std::is_same_v<U, VARIANT>) {
            value = v;
        } else if constexpr (std::is_same_v<U, CY>) {
            value = v.cyVal;
        } else if constexpr (IsInterfacePtr<U>::value) {
            using I = std::remove_pointer_t<U>;
            if constexpr (std::is_same_v<I, IUnknown> || std::is_same_v<I, IDispatch>) {
                value = reinterpret_cast<U>(v.punkVal);
            } else if (v.punkVal) {
                // A specific interface: the object must have it.
                if (FAILED(v.punkVal->QueryInterface(I::kIID, held.ReceiveVoid())) || !held)
                    return DISP_E_TYPEMISMATCH;
                value = reinterpret_cast<U>(held.Get());
            }
        } else if (declared == VT_BOOL) {
            // A 32-bit truth value receives 1 or 0; a VARIANT_BOOL the value itself.
            if constexpr (sizeof(U) == 2)
                value = U(v.boolVal);
            else
                value = U(v.boolVal != 0);
        } else if constexpr (std::is_floating_point_v<U>) {
            value = declared == VT_R4 ? U(v.fltVal) : U(v.dblVal);
        } else {
            switch (declared) {
            case VT_I1:
                value = U(v.cVal);
                break;
            case VT_UI1:
                value = U(v.bVal);
                break;
            case VT_I2:
                value = U(v.iVal);
                break;
            case VT_UI2:
                value = U(v.uiVal);
                break;
            case VT_I4:
            case VT_INT:
            case VT_ERROR:
                value = U(v.lVal);
                break;
            case VT_UI4:
            case VT_UINT:
                value = U(v.ulVal);
                break;
            default:
                value = U(v.llVal);
                break;
            }
        }
        return S_OK;
    }
    T Get() { return static_cast<T>(value); }
};

template <class Tuple, size_t... I> HRESULT LoadAll(Tuple& holders, VARIANT* args, std::index_sequence<I...>)
{
    HRESULT hr = S_OK;
    ((hr = FAILED(hr) ? hr : std::get<I>(holders).Load(args[I])), ...);
    return hr;
}

// Stores a C++ result into a VARIANT of the declared type (taking over BSTRs and references).
template <class R> void StoreResult(R value, VARTYPE declared, VARIANT* out)
{
    using U = std::remove_cvref_t<R>;
    VariantInit(out);
    if constexpr (std::is_same_v<U, BSTR>) {
        out->vt = VT_BSTR;
        out->bstrVal = value;
    } else if constexpr (std::is_same_v<U, VARIANT>) {
        *out = value;
    } else if constexpr (std::is_same_v<U, CY>) {
        out->vt = VT_CY;
        out->cyVal = value;
    } else if constexpr (IsInterfacePtr<U>::value) {
        out->vt = declared == VT_UNKNOWN ? VT_UNKNOWN : VT_DISPATCH;
        out->punkVal = reinterpret_cast<IUnknown*>(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        if (declared == VT_R4) {
            out->vt = VT_R4;
            out->fltVal = float(value);
        } else {
            out->vt = VT_R8;
            out->dblVal = double(value);
        }
    } else if constexpr (std::is_same_v<U, const char*>) {
        out->vt = VT_BSTR;
        out->bstrVal = BstrFromAnsi(value ? value : "");
    } else {
        switch (declared) {
        case VT_BOOL:
            out->vt = VT_BOOL;
            out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_I1:
            out->vt = VT_I1;
            out->cVal = CHAR(value);
            break;
        case VT_UI1:
            out->vt = VT_UI1;
            out->bVal = BYTE(value);
            break;
        case VT_I2:
            out->vt = VT_I2;
            out->iVal = SHORT(value);
            break;
        case VT_UI2:
            out->vt = VT_UI2;
            out->uiVal = USHORT(value);
            break;
        case VT_I4:
            out->vt = VT_I4;
            out->lVal = LONG(value);
            break;
        case VT_UI4:
        case kVtOleColor:
            out->vt = VT_UI4;
            out->ulVal = ULONG(value);
            break;
        case VT_UI8:
            out->vt = VT_UI8;
            out->ullVal = ULONGLONG(value);
            break;
        default:
            out->vt = VT_I8;
            out->llVal = LONGLONG(value);
            break;
        }
    }
}

template <class R> void ReleaseResult(R& value)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<U, BSTR>)
        SysFreeString(value);
    else if constexpr (std::is_same_v<U, VARIANT>)
        VariantClear(&value);
    else if constexpr (IsInterfacePtr<U>::value) {
        if (value)
            reinterpret_cast<IUnknown*>(value)->Release();
    }
}

template <class... A> struct TypeList {};

// The interface a typed object parameter asks for (IID_NULL for IUnknown, IDispatch and non-objects).
template <class T> IID ObjectIid()
{
    using U = std::remove_cvref_t<T>;
    if constexpr (IsInterfacePtr<U>::value) {
        using I = std::remove_pointer_t<U>;
        if constexpr (!std::is_same_v<I, IUnknown> && !std::is_same_v<I, IDispatch>)
            return I::kIID;
    }
    return IID{};
}

template <class... A> std::vector<DispParam> MergeParams(std::vector<DispParam> given)
{
    constexpr VARTYPE deduced[] = {VtOf<A>()..., VT_EMPTY};
    const IID iids[] = {ObjectIid<A>()..., IID{}};
    std::vector<DispParam> out(sizeof...(A));
    for (size_t i = 0; i < sizeof...(A); ++i) {
        if (i < given.size())
            out[i] = given[i];
        if (out[i].vt == kVtDeduce)
            out[i].vt = deduced[i];
        out[i].objectIid = iids[i];
    }
    return out;
}

} // namespace detail

// A dispatch table for objects of class T. Bound members may belong to T or to a base of T.
// Parameter and result types are deduced from the C++ signature unless given: BOOL and VARIANT_BOOL are
// int and short in C++, so truth values are declared VT_BOOL (a BOOL parameter then receives 1 or 0),
// and OLE colours kVtOleColor.
template <class T> class DispatchTable {
public:
    std::vector<DispMember> members;

    // A method returning an HRESULT; `out` (when the last C++ parameter is a pointer result) is its value.
    template <class C, class... A>
    DispatchTable& Method(DISPID id, const char* name, HRESULT (C::*fn)(A...), std::vector<DispParam> params = {},
                          VARTYPE result = kVtDeduce)
    {
        return AddHresult<DISPATCH_METHOD, C>(id, name, fn, std::move(params), result, detail::TypeList<A...>{});
    }
    // Property get: HRESULT get_X([index...,] R* value).
    template <class C, class... A>
    DispatchTable& PropGet(DISPID id, const char* name, HRESULT (C::*fn)(A...), std::vector<DispParam> params = {},
                           VARTYPE result = kVtDeduce)
    {
        static_assert(sizeof...(A) >= 1, "a property get has a result parameter");
        return AddHresult<DISPATCH_PROPERTYGET, C>(id, name, fn, std::move(params), result, detail::TypeList<A...>{});
    }
    // Property put and putref: HRESULT put_X([index...,] V value).
    template <class C, class... A>
    DispatchTable& PropPut(DISPID id, const char* name, HRESULT (C::*fn)(A...), std::vector<DispParam> params = {})
    {
        return AddHresult<DISPATCH_PROPERTYPUT, C>(id, name, fn, std::move(params), VT_EMPTY, detail::TypeList<A...>{});
    }
    template <class C, class... A>
    DispatchTable& PropPutRef(DISPID id, const char* name, HRESULT (C::*fn)(A...), std::vector<DispParam> params = {})
    {
        return AddHresult<DISPATCH_PROPERTYPUTREF, C>(id, name, fn, std::move(params), VT_EMPTY,
                                                      detail::TypeList<A...>{});
    }
    // Gives the member added last its own help string (type information shows "method NAME" or
    // "property NAME" otherwise).
    DispatchTable& Help(std::string text)
    {
        if (!members.empty())
            members.back().help = std::move(text);
        return *this;
    }
    // A plain member function: its return value (if any) is the result; it cannot fail.
    template <class C, class R, class... A>
    DispatchTable& Call(DISPID id, const char* name, R (C::*fn)(A...), std::vector<DispParam> params = {},
                        VARTYPE result = kVtDeduce, WORD kind = DISPATCH_METHOD)
    {
        static_assert(std::is_base_of_v<C, T>);
        using Fn = R (C::*)(A...);
        DispMember m;
        m.id = id;
        m.name = name;
        m.kind = kind;
        m.params = detail::MergeParams<A...>(std::move(params));
        if constexpr (std::is_void_v<R>)
            m.result = VT_EMPTY;
        else
            m.result = result == kVtDeduce ? detail::VtOf<R>() : result;
        m.fn = std::make_shared<Fn>(fn);
        m.invoke = [](void* f, void* self, VARIANT* args, VARIANT* out) -> HRESULT {
            return CallPlain<Fn, R, A...>(*static_cast<Fn*>(f), static_cast<T*>(self), args, out,
                                          std::index_sequence_for<A...>{});
        };
        members.push_back(std::move(m));
        return *this;
    }

private:
    template <class Fn, class R, class... A, size_t... I>
    static HRESULT CallPlain(Fn fn, T* self, VARIANT* args, VARIANT* out, std::index_sequence<I...>)
    {
        std::tuple<detail::ArgHolder<A>...> holders;
        if (HRESULT hr = detail::LoadAll(holders, args, std::index_sequence<I...>{}); FAILED(hr))
            return hr;
        if constexpr (std::is_void_v<R>) {
            (self->*fn)(std::get<I>(holders).Get()...);
        } else {
            R r = (self->*fn)(std::get<I>(holders).Get()...);
            detail::StoreResult<R>(r, out->vt, out);
        }
        return S_OK;
    }

    template <WORD kind, class C, class Fn, class... A>
    DispatchTable& AddHresult(DISPID id, const char* name, Fn fn, std::vector<DispParam> params, VARTYPE result,
                              detail::TypeList<A...>)
    {
        static_assert(std::is_base_of_v<C, T>);
        DispMember m;
        m.id = id;
        m.name = name;
        m.kind = kind;
        m.fn = std::make_shared<Fn>(fn);
        using Last = std::tuple_element_t<sizeof...(A), std::tuple<void, A...>>;
        constexpr bool hasOut =
            (kind == DISPATCH_METHOD || kind == DISPATCH_PROPERTYGET) && sizeof...(A) > 0 && IsOut<Last>();
        if constexpr (hasOut) {
            using R = std::remove_pointer_t<Last>;
            m.params = MergeDropLast<A...>(std::move(params), std::make_index_sequence<sizeof...(A) - 1>{});
            m.result = result == kVtDeduce ? detail::VtOf<R>() : result;
            m.invoke = [](void* f, void* self, VARIANT* args, VARIANT* out) -> HRESULT {
                return CallWithOut<Fn, R, A...>(*static_cast<Fn*>(f), static_cast<T*>(self), args, out,
                                                std::make_index_sequence<sizeof...(A) - 1>{});
            };
        } else {
            (void)result;
            m.params = detail::MergeParams<A...>(std::move(params));
            m.result = VT_EMPTY;
            m.invoke = [](void* f, void* self, VARIANT* args, VARIANT*) -> HRESULT {
                return CallNoOut<Fn, A...>(*static_cast<Fn*>(f), static_cast<T*>(self), args,
                                           std::index_sequence_for<A...>{});
            };
        }
        members.push_back(std::move(m));
        return *this;
    }
    // A trailing pointer parameter is the result unless it is an interface pointer passed in.
    template <class P> static constexpr bool IsOut()
    {
        if constexpr (!std::is_pointer_v<P>)
            return false;
        else {
            using R = std::remove_pointer_t<P>;
            if constexpr (std::is_base_of_v<IUnknown, R>)
                return false; // IFoo* in
            else if constexpr (std::is_same_v<R, const OLECHAR> || std::is_same_v<R, OLECHAR> ||
                               std::is_same_v<R, const char>)
                return false; // texts in
            else
                return true;
        }
    }

    template <class... A, size_t... I>
    static std::vector<DispParam> MergeDropLast(std::vector<DispParam> given, std::index_sequence<I...>)
    {
        return detail::MergeParams<std::tuple_element_t<I, std::tuple<A...>>...>(std::move(given));
    }

    template <class Fn, class R, class... A, size_t... I>
    static HRESULT CallWithOut(Fn fn, T* self, VARIANT* args, VARIANT* out, std::index_sequence<I...>)
    {
        using Args = std::tuple<A...>;
        std::tuple<detail::ArgHolder<std::tuple_element_t<I, Args>>...> holders;
        if (HRESULT hr = detail::LoadAll(holders, args, std::index_sequence<I...>{}); FAILED(hr))
            return hr;
        R r{};
        HRESULT hr = (self->*fn)(std::get<I>(holders).Get()..., &r);
        if (SUCCEEDED(hr))
            detail::StoreResult<R>(r, out->vt, out);
        else
            detail::ReleaseResult(r);
        return hr;
    }
    template <class Fn, class... A, size_t... I>
    static HRESULT CallNoOut(Fn fn, T* self, VARIANT* args, std::index_sequence<I...>)
    {
        std::tuple<detail::ArgHolder<A>...> holders;
        if (HRESULT hr = detail::LoadAll(holders, args, std::index_sequence<I...>{}); FAILED(hr))
            return hr;
        return (self->*fn)(std::get<I>(holders).Get()...);
    }
};

// The table-independent half of dispatch: name lookup and Invoke over a list of members.
// `self` is handed to the bound members; it must be the T the table was built for.
HRESULT DispatchGetIDsOfNames(const std::vector<DispMember>& members, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* ids);
HRESULT DispatchInvoke(const std::vector<DispMember>& members, void* self, DISPID id, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

// IDispatch's four members over a dispatch table, for a class that derives from an IDispatch-based
// interface: call these from its overrides.
template <class T> struct DispatchMembers {
    static HRESULT GetTypeInfoCount(UINT* count)
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    static HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info)
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    static HRESULT GetIDsOfNames(const DispatchTable<T>& table, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids)
    {
        return DispatchGetIDsOfNames(table.members, riid, names, count, ids);
    }
    static HRESULT Invoke(const DispatchTable<T>& table, T* self, DISPID id, REFIID riid, WORD flags,
                          DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
    {
        return DispatchInvoke(table.members, self, id, riid, flags, params, result, excepInfo, argErr);
    }
};

// Calls a member by name through IDispatch: arguments in natural order. Fills *result when given.
HRESULT InvokeByName(IDispatch* target, std::u16string_view name, WORD flags, std::vector<Variant> args,
                     Variant* result = nullptr);
// Calls a member by DISPID: arguments in natural order; a put passes its value as the last argument.
HRESULT InvokeById(IDispatch* target, DISPID id, WORD flags, std::vector<Variant> args, Variant* result = nullptr,
                   EXCEPINFO* excepInfo = nullptr, UINT* argErr = nullptr);

} // namespace com
