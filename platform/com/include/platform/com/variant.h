// VARIANT: a typed value as automation passes it, with the coercions between its types.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

struct IDispatch;

using VARTYPE = unsigned short;
using VARIANT_BOOL = short;
using DATE = double;
using OLE_COLOR = DWORD;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Currency and the font object's point size: a 64-bit integer scaled by 10000.
struct CY {
    LONGLONG int64 = 0;
};

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    WORD wReserved1 = 0;
    WORD wReserved2 = 0;
    WORD wReserved3 = 0;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        void* byref;
    };
    VARIANT() : llVal(0) {}
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

#define V_VT(v) ((v)->vt)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_UI4(v) ((v)->ulVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_ERROR(v) ((v)->scode)

// VariantChangeType flags.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01; // an object converts only to another object type
constexpr USHORT VARIANT_ALPHABOOL = 0x02;   // booleans become "True" and "False" instead of "-1" and "0"

void VariantInit(VARIANT* v);
// Frees a BSTR and releases an interface the variant owns; leaves VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, taking the value a VT_BYREF variant points to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// Coerces src to vt into dest (which may be src). Results: DISP_E_TYPEMISMATCH when the value has no
// form of that type, DISP_E_OVERFLOW when it does not fit, DISP_E_BADVARTYPE for a type that is not
// supported. Doubles become integers by rounding half to even; booleans are -1 and 0; texts are read
// as decimal numbers (C locale) or "True"/"False"; an object converts through its default member.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt);

namespace com {

// Owns one VARIANT.
class Variant : public VARIANT {
public:
    Variant() = default;
    Variant(const Variant& o) : VARIANT() { VariantCopy(this, &o); }
    Variant(Variant&& o) noexcept : VARIANT(static_cast<const VARIANT&>(o))
    {
        o.vt = VT_EMPTY;
        o.llVal = 0;
    }
    explicit Variant(const VARIANT& o) : VARIANT() { VariantCopy(this, &o); }
    Variant& operator=(const Variant& o)
    {
        if (this != &o)
            VariantCopy(this, &o);
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept
    {
        if (this != &o) {
            VariantClear(this);
            static_cast<VARIANT&>(*this) = static_cast<const VARIANT&>(o);
            o.vt = VT_EMPTY;
            o.llVal = 0;
        }
        return *this;
    }
    ~Variant() { VariantClear(this); }

    static Variant I2(SHORT v)
    {
        Variant r;
        r.vt = VT_I2;
        r.iVal = v;
        return r;
    }
    static Variant I4(LONG v)
    {
        Variant r;
        r.vt = VT_I4;
        r.lVal = v;
        return r;
    }
    static Variant UI4(ULONG v)
    {
        Variant r;
        r.vt = VT_UI4;
        r.ulVal = v;
        return r;
    }
    static Variant I8(LONGLONG v)
    {
        Variant r;
        r.vt = VT_I8;
        r.llVal = v;
        return r;
    }
    static Variant UI1(BYTE v)
    {
        Variant r;
        r.vt = VT_UI1;
        r.bVal = v;
        return r;
    }
    static Variant R4(float v)
    {
        Variant r;
        r.vt = VT_R4;
        r.fltVal = v;
        return r;
    }
    static Variant R8(double v)
    {
        Variant r;
        r.vt = VT_R8;
        r.dblVal = v;
        return r;
    }
    static Variant Bool(bool v)
    {
        Variant r;
        r.vt = VT_BOOL;
        r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
    static Variant Cy(LONGLONG scaled)
    {
        Variant r;
        r.vt = VT_CY;
        r.cyVal.int64 = scaled;
        return r;
    }
    static Variant Null()
    {
        Variant r;
        r.vt = VT_NULL;
        return r;
    }
    static Variant Error(SCODE e)
    {
        Variant r;
        r.vt = VT_ERROR;
        r.scode = e;
        return r;
    }
    // The value a script host passes for an argument it leaves out.
    static Variant Missing() { return Error(DISP_E_PARAMNOTFOUND); }
    static Variant Text(std::u16string_view s)
    {
        Variant r;
        r.vt = VT_BSTR;
        r.bstrVal = BstrFromUtf16(s);
        return r;
    }
    static Variant Ansi(std::string_view s)
    {
        Variant r;
        r.vt = VT_BSTR;
        r.bstrVal = BstrFromAnsi(s);
        return r;
    }
    static Variant Dispatch(IDispatch* d);
    static Variant Unknown(IUnknown* u)
    {
        Variant r;
        r.vt = VT_UNKNOWN;
        r.punkVal = u;
        if (u)
            u->AddRef();
        return r;
    }
    static Variant ByRef(VARTYPE vt, void* target)
    {
        Variant r;
        r.vt = VARTYPE(vt | VT_BYREF);
        r.byref = target;
        return r;
    }

    void Clear() { VariantClear(this); }
    VARIANT* Receive()
    {
        VariantClear(this);
        return this;
    }
    VARIANT Detach()
    {
        VARIANT v = *this;
        vt = VT_EMPTY;
        llVal = 0;
        return v;
    }
    // This value coerced to vt (result code in *hr when given; VT_EMPTY on failure).
    Variant As(VARTYPE type, HRESULT* hr = nullptr, USHORT flags = 0) const
    {
        Variant r;
        HRESULT h = VariantChangeType(&r, this, flags, type);
        if (hr)
            *hr = h;
        return r;
    }
};

} // namespace com
