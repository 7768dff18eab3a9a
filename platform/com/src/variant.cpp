/*
 * Implements VARIANT initialization, clearing, copying and type change. Read flattens a source
 * VARIANT, through VT_BYREF and by-reference VT_VARIANT, into a non-owning Value. The To* helpers
 * then turn that Value into one target family with range checks, parsing text through ParseNumber.
 * Convert picks the helper by target type, builds the result in a local VARIANT, and replaces dest
 * only after every step has succeeded. Objects converting to plain types are first replaced by
 * their default property, fetched through IDispatch.
 */
#include "platform/com/variant.h"
#include "platform/com/dispatch.h"
#include "platform/trim.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// A value read out of a VARIANT (through any VT_BYREF), not owning anything.
struct Value {
    // Only the field matching kind is meaningful. Every integer goes in i except VT_UI8 values
    // above the int64 maximum, which use u with kind UInt.
    enum Kind { Empty, Null, Int, UInt, Real, Currency, Bool, Text, Object, Error } kind = Empty;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    int64_t cy = 0;
    bool b = false;
    // s and obj are borrowed from the source VARIANT. Nothing here frees or releases them.
    BSTR s = nullptr;
    IUnknown* obj = nullptr;
    bool isDispatch = false;
    SCODE err = 0;
    bool single = false; // read from a VT_R4 (for text forms)
};

// Arrays are rejected, and so are by-reference values with a null pointer. VT_EMPTY and VT_NULL
// are valid only by value, and VT_VARIANT only by reference, where it recurses into the pointed-to
// VARIANT.
HRESULT Read(const VARIANT* v, Value& out)
{
    VARTYPE vt = v->vt;
    if (vt & VT_ARRAY)
        return DISP_E_BADVARTYPE;
    bool ref = (vt & VT_BYREF) != 0;
    VARTYPE base = vt & VT_TYPEMASK;
    if (ref && !v->byref)
        return E_INVALIDARG;
    // The pointer is dereferenced only for by-reference values; otherwise the inline field is
    // returned.
    auto get = [&](auto direct, auto* pointer) { return ref ? *pointer : direct; };
    switch (base) {
    case VT_EMPTY:
        out.kind = Value::Empty;
        return ref ? DISP_E_BADVARTYPE : S_OK;
    case VT_NULL:
        out.kind = Value::Null;
        return ref ? DISP_E_BADVARTYPE : S_OK;
    case VT_I1:
        out.kind = Value::Int;
        out.i = get(v->cVal, v->pcVal);
        return S_OK;
    case VT_UI1:
        out.kind = Value::Int;
        out.i = get(v->bVal, v->pbVal);
        return S_OK;
    case VT_I2:
        out.kind = Value::Int;
        out.i = get(v->iVal, v->piVal);
        return S_OK;
    case VT_UI2:
        out.kind = Value::Int;
        out.i = get(v->uiVal, v->puiVal);
        return S_OK;
    case VT_I4:
        out.kind = Value::Int;
        out.i = get(v->lVal, v->plVal);
        return S_OK;
    case VT_INT:
        out.kind = Value::Int;
        out.i = get(v->intVal, v->pintVal);
        return S_OK;
    case VT_UI4:
        out.kind = Value::Int;
        out.i = get(v->ulVal, v->pulVal);
        return S_OK;
    case VT_UINT:
        out.kind = Value::Int;
        out.i = get(v->uintVal, v->puintVal);
        return S_OK;
    case VT_I8:
        out.kind = Value::Int;
        out.i = get(v->llVal, v->pllVal);
        return S_OK;
    case VT_UI8: {
        uint64_t u = get(v->ullVal, v->pullVal);
        // For example, 9223372036854775807 stays Int, while 9223372036854775808 becomes UInt.
        if (u <= uint64_t(std::numeric_limits<int64_t>::max())) {
            out.kind = Value::Int;
            out.i = int64_t(u);
        } else {
            out.kind = Value::UInt;
            out.u = u;
        }
        return S_OK;
    }
    case VT_R4:
        out.kind = Value::Real;
        out.d = get(v->fltVal, v->pfltVal);
        out.single = true;
        return S_OK;
    case VT_R8:
        out.kind = Value::Real;
        out.d = get(v->dblVal, v->pdblVal);
        return S_OK;
    case VT_DATE:
        out.kind = Value::Real;
        // DATE is a double, so a by-reference date is read through pdblVal.
        out.d = ref ? *v->pdblVal : v->date;
        return S_OK;
    case VT_CY:
        out.kind = Value::Currency;
        out.cy = ref ? v->pcyVal->int64 : v->cyVal.int64;
        return S_OK;
    case VT_BOOL:
        out.kind = Value::Bool;
        out.b = get(v->boolVal, v->pboolVal) != 0;
        return S_OK;
    case VT_BSTR:
        out.kind = Value::Text;
        out.s = get(v->bstrVal, v->pbstrVal);
        return S_OK;
    case VT_ERROR:
        out.kind = Value::Error;
        out.err = get(v->scode, v->pscode);
        return S_OK;
    case VT_UNKNOWN:
        out.kind = Value::Object;
        out.obj = get(v->punkVal, v->ppunkVal);
        return S_OK;
    case VT_DISPATCH:
        out.kind = Value::Object;
        out.obj = reinterpret_cast<IUnknown*>(get(v->pdispVal, v->ppdispVal));
        out.isDispatch = true;
        return S_OK;
    case VT_VARIANT:
        if (!ref)
            return DISP_E_BADVARTYPE;
        return Read(v->pvarVal, out);
    default:
        return DISP_E_BADVARTYPE;
    }
}

// Any character above 0x7F turns the whole result into a one-character control string. ParseNumber
// and ToBool both reject that string.
std::string Trimmed(BSTR s)
{
    std::string out;
    for (char16_t c : com::BstrView(s)) {
        if (c > 0x7F)
            return "\x01"; // nothing outside ASCII forms a number or a truth value
        out.push_back(char(c));
    }
    return std::string(text::Trim(out, text::kSpaceTab));
}

// A decimal number (optional sign, digits, fraction, exponent) or &H hex: Int or Real.
bool ParseNumber(BSTR s, Value& out)
{
    std::string t = Trimmed(s);
    if (t.empty())
        return false;
    // At least one hex digit must follow &H, and values wider than 32 bits are rejected. For
    // example, &H10 gives 16.
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
        uint64_t u = 0;
        auto [p, ec] = std::from_chars(t.data() + 2, t.data() + t.size(), u, 16);
        if (ec != std::errc() || p != t.data() + t.size() || u > 0xFFFFFFFFull)
            return false;
        out.kind = Value::Int;
        // Hex literals are signed: 16-bit with up to four digits, else 32-bit (&HFFFF is -1, &H8000 -32768).
        out.i = t.size() - 2 <= 4 ? int64_t(int16_t(uint16_t(u))) : int64_t(int32_t(uint32_t(u)));
        return true;
    }
    const char* b = t.data();
    const char* e = t.data() + t.size();
    // A leading '+' is skipped here because from_chars does not accept it; a '-' is left for
    // from_chars to read.
    if (*b == '+')
        ++b;
    // Text without '.', 'e' or 'E' is first tried as an int64. Only an out-of-range failure falls
    // through to the double parse, so "99999999999999999999" becomes the Real 1e20, while "12abc"
    // is rejected.
    if (t.find_first_of(".eE") == std::string::npos) {
        int64_t i = 0;
        auto [p, ec] = std::from_chars(b, e, i);
        if (ec == std::errc() && p == e) {
            out.kind = Value::Int;
            out.i = i;
            return true;
        }
        if (ec != std::errc::result_out_of_range)
            return false;
    }
    double d = 0;
    auto [p, ec] = std::from_chars(b, e, d);
    if (ec != std::errc() || p != e)
        return false;
    out.kind = Value::Real;
    out.d = d;
    return true;
}

// std::remainder rounds the quotient to the nearest integer, with ties to even. So 2.5 gives 2.5 -
// 0.5 = 2, 3.5 gives 3.5 + 0.5 = 4, and -2.5 gives -2.
double RoundHalfEven(double d) { return d - std::remainder(d, 1.0); }

// Currency holds the value times 10000. The division truncates toward zero, and ±5000 ties go to
// the even quotient. For example, 25000 gives 2, 35000 gives 4, and -15000 gives q = -1, r =
// -5000, then -2.
int64_t CurrencyRound(int64_t cy)
{
    int64_t q = cy / 10000, r = cy % 10000;
    if (r > 5000 || (r == 5000 && (q & 1)))
        ++q;
    if (r < -5000 || (r == -5000 && (q & 1)))
        --q;
    return q;
}

// Empty returns 0 before the range check. A true Bool becomes -1, so it overflows any range
// starting at 0.
HRESULT ToInteger(const Value& v, int64_t lo, int64_t hi, int64_t& out)
{
    switch (v.kind) {
    case Value::Empty:
        out = 0;
        return S_OK;
    case Value::Bool:
        out = v.b ? -1 : 0;
        break;
    case Value::Int:
        out = v.i;
        break;
    case Value::UInt:
        return DISP_E_OVERFLOW;
    case Value::Currency:
        out = CurrencyRound(v.cy);
        break;
    case Value::Real: {
        if (std::isnan(v.d))
            return DISP_E_OVERFLOW;
        double r = RoundHalfEven(v.d);
        // The cast is done only after r is known to be below 2^63. For example, 127.5 rounds to
        // 128, which then fails the VT_I1 range of -128 to 127.
        if (r < double(lo) || r >= -double(std::numeric_limits<int64_t>::min()) || r > double(hi))
            return DISP_E_OVERFLOW;
        out = int64_t(r);
        break;
    }
    case Value::Text: {
        Value n;
        if (!ParseNumber(v.s, n))
            return DISP_E_TYPEMISMATCH;
        // Text is parsed into Int or Real and converted again with the same range.
        return ToInteger(n, lo, hi, out);
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    return out < lo || out > hi ? DISP_E_OVERFLOW : S_OK;
}

// UInt passes through directly. Reals at or above 2^63 are handled here because ToInteger stops at
// the int64 maximum.
HRESULT ToUnsigned64(const Value& v, uint64_t& out)
{
    if (v.kind == Value::UInt) {
        out = v.u;
        return S_OK;
    }
    if (v.kind == Value::Real && v.d >= 9223372036854775808.0) {
        double r = RoundHalfEven(v.d);
        if (r >= 18446744073709551616.0)
            return DISP_E_OVERFLOW;
        out = uint64_t(r);
        return S_OK;
    }
    // When ParseNumber accepts the text, its result is converted recursively. Otherwise the
    // trimmed text is tried as an unsigned decimal, and empty text is a mismatch.
    if (v.kind == Value::Text) {
        Value n;
        if (!ParseNumber(v.s, n)) {
            std::string t = Trimmed(v.s);
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
            return ec == std::errc() && p == t.data() + t.size() && !t.empty() ? S_OK : DISP_E_TYPEMISMATCH;
        }
        return ToUnsigned64(n, out);
    }
    int64_t i = 0;
    // Everything else must fit from 0 to the int64 maximum, so negative values overflow.
    HRESULT hr = ToInteger(v, 0, std::numeric_limits<int64_t>::max(), i);
    out = uint64_t(i);
    return hr;
}

HRESULT ToReal(const Value& v, double& out)
{
    switch (v.kind) {
    case Value::Empty:
        out = 0;
        return S_OK;
    case Value::Bool:
        out = v.b ? -1 : 0;
        return S_OK;
    case Value::Int:
        out = double(v.i);
        return S_OK;
    case Value::UInt:
        out = double(v.u);
        return S_OK;
    case Value::Real:
        out = v.d;
        return S_OK;
    case Value::Currency:
        // For example, cy 12345 gives 1.2345.
        out = double(v.cy) / 10000.0;
        return S_OK;
    case Value::Text: {
        Value n;
        if (!ParseNumber(v.s, n))
            return DISP_E_TYPEMISMATCH;
        return ToReal(n, out);
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ToCurrency(const Value& v, int64_t& out)
{
    if (v.kind == Value::Currency) {
        out = v.cy;
        return S_OK;
    }
    // The bound is checked before multiplying so the product cannot overflow. Integers convert
    // exactly, for example 3 becomes 30000.
    if (v.kind == Value::Int) {
        if (v.i > std::numeric_limits<int64_t>::max() / 10000 || v.i < std::numeric_limits<int64_t>::min() / 10000)
            return DISP_E_OVERFLOW;
        out = v.i * 10000;
        return S_OK;
    }
    double d = 0;
    HRESULT hr = ToReal(v, d);
    if (FAILED(hr))
        return hr;
    // Non-integer sources are scaled and rounded half to even. For example, 1.23456 gives 12346,
    // that is 1.2346.
    double scaled = RoundHalfEven(d * 10000.0);
    if (std::isnan(scaled) || scaled < -9.2233720368547758e18 || scaled >= 9.2233720368547758e18)
        return DISP_E_OVERFLOW;
    out = int64_t(scaled);
    return S_OK;
}

HRESULT ToBool(const Value& v, bool& out)
{
    switch (v.kind) {
    case Value::Empty:
        out = false;
        return S_OK;
    case Value::Bool:
        out = v.b;
        return S_OK;
    case Value::Int:
        out = v.i != 0;
        return S_OK;
    // UInt only holds values above the int64 maximum, which are never zero.
    case Value::UInt:
        out = true;
        return S_OK;
    case Value::Real:
        out = v.d != 0;
        return S_OK;
    case Value::Currency:
        out = v.cy != 0;
        return S_OK;
    case Value::Text: {
        std::string t = Trimmed(v.s);
        for (char& c : t)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // The comparison is case-insensitive after trimming. Any text other than these words must
        // parse as a number, and nonzero means true.
        if (t == "true" || t == "#true#") {
            out = true;
            return S_OK;
        }
        if (t == "false" || t == "#false#") {
            out = false;
            return S_OK;
        }
        Value n;
        if (!ParseNumber(v.s, n))
            return DISP_E_TYPEMISMATCH;
        return ToBool(n, out);
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

std::string RealText(double d, bool single)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    // Singles use 7 significant digits so float noise is hidden. For example, 0.1f, widened to
    // 0.100000001490116, prints as 0.1.
    std::snprintf(buf, sizeof buf, single ? "%.7G" : "%.15G", d);
    std::string s = buf;
    if (s == "-0")
        s = "0";
    return s;
}

HRESULT ToText(const Value& v, USHORT flags, BSTR& out)
{
    std::string s;
    switch (v.kind) {
    case Value::Empty:
        break;
    case Value::Bool:
        // Without VARIANT_ALPHABOOL, true is "-1" and false is "0".
        s = (flags & VARIANT_ALPHABOOL) ? (v.b ? "True" : "False") : (v.b ? "-1" : "0");
        break;
    case Value::Int:
        s = std::to_string(v.i);
        break;
    case Value::UInt:
        s = std::to_string(v.u);
        break;
    case Value::Real:
        s = RealText(v.d, v.single);
        break;
    case Value::Currency: {
        // The magnitude is computed in unsigned arithmetic so the int64 minimum still has a value.
        // For example, cy -12500 gives "-1", then ".2500" trimmed to ".25", so "-1.25".
        uint64_t mag = v.cy < 0 ? uint64_t(0) - uint64_t(v.cy) : uint64_t(v.cy);
        s = (v.cy < 0 ? "-" : "") + std::to_string(mag / 10000);
        unsigned frac = unsigned(mag % 10000);
        if (frac) {
            char buf[8];
            std::snprintf(buf, sizeof buf, ".%04u", frac);
            std::string f = buf;
            while (f.back() == '0')
                f.pop_back();
            s += f;
        }
        break;
    }
    case Value::Text:
        // Text is copied. If that copy fails, an empty string is tried before reporting out of
        // memory.
        out = SysAllocStringLen(v.s, SysStringLen(v.s));
        if (!out)
            out = SysAllocStringLen(u"", 0);
        return out ? S_OK : E_OUTOFMEMORY;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    out = com::BstrFromAnsi(s);
    return out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Convert(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt, int depth)
{
    Value v;
    HRESULT hr = Read(src, v);
    if (FAILED(hr))
        return hr;
    VARIANT r;
    VariantInit(&r);
    // A VT_VARIANT target copies the source with any indirection removed, after Read has checked
    // it.
    if (vt == VT_VARIANT)
        return VariantCopyInd(dest, src);

    // An object converts to a plain type through its default member (DISPID 0).
    if (v.kind == Value::Object && vt != VT_UNKNOWN && vt != VT_DISPATCH) {
        // The default property may itself be an object, so the recursion is limited. Depths 0
        // through 4 are allowed, giving at most five nested fetches.
        if ((flags & VARIANT_NOVALUEPROP) || !v.obj || depth > 4)
            return DISP_E_TYPEMISMATCH;
        com::ComPtr<IDispatch> d;
        if (FAILED(v.obj->QueryInterface(IID_IDispatch, d.ReceiveVoid())) || !d)
            return DISP_E_TYPEMISMATCH;
        com::Variant value;
        DISPPARAMS none;
        if (FAILED(d->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                             nullptr)))
            return DISP_E_TYPEMISMATCH;
        return Convert(dest, &value, flags, vt, depth + 1);
    }

    // Each integer target passes its own range to ToInteger. The truncating casts below store a
    // value even on failure, but dest is untouched unless hr succeeds.
    int64_t i = 0;
    switch (vt) {
    case VT_EMPTY:
        if (v.kind != Value::Empty)
            return DISP_E_TYPEMISMATCH;
        break;
    case VT_NULL:
        // An Empty source also converts to VT_NULL.
        if (v.kind != Value::Null && v.kind != Value::Empty)
            return DISP_E_TYPEMISMATCH;
        r.vt = VT_NULL;
        break;
    case VT_I1:
        hr = ToInteger(v, -128, 127, i);
        r.cVal = CHAR(i);
        break;
    case VT_UI1:
        hr = ToInteger(v, 0, 255, i);
        r.bVal = BYTE(i);
        break;
    case VT_I2:
        hr = ToInteger(v, -32768, 32767, i);
        r.iVal = SHORT(i);
        break;
    case VT_UI2:
        hr = ToInteger(v, 0, 65535, i);
        r.uiVal = USHORT(i);
        break;
    case VT_I4:
    case VT_INT:
        hr = ToInteger(v, INT32_MIN, INT32_MAX, i);
        r.lVal = LONG(i);
        break;
    case VT_UI4:
    case VT_UINT:
        hr = ToInteger(v, 0, UINT32_MAX, i);
        r.ulVal = ULONG(i);
        break;
    case VT_I8:
        hr = ToInteger(v, INT64_MIN, INT64_MAX, i);
        r.llVal = i;
        break;
    case VT_UI8:
        hr = ToUnsigned64(v, r.ullVal);
        break;
    case VT_R4: {
        double d = 0;
        hr = ToReal(v, d);
        // Only finite values beyond FLT_MAX overflow. Infinities and NaN pass through to float.
        if (SUCCEEDED(hr) && std::isfinite(d) && std::fabs(d) > FLT_MAX)
            hr = DISP_E_OVERFLOW;
        r.fltVal = float(d);
        break;
    }
    case VT_R8:
        hr = ToReal(v, r.dblVal);
        break;
    case VT_DATE:
        hr = ToReal(v, r.date);
        break;
    case VT_CY:
        hr = ToCurrency(v, r.cyVal.int64);
        break;
    case VT_BOOL: {
        bool b = false;
        hr = ToBool(v, b);
        r.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    case VT_BSTR:
        hr = ToText(v, flags, r.bstrVal);
        break;
    case VT_ERROR:
        if (v.kind != Value::Error)
            return DISP_E_TYPEMISMATCH;
        r.scode = v.err;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (v.kind != Value::Object)
            return DISP_E_TYPEMISMATCH;
        // When an IUnknown must become IDispatch, QueryInterface supplies the reference. Otherwise
        // the same pointer is AddRef'd. Either way r owns one reference, and a null object stays
        // null.
        if (vt == VT_DISPATCH && !v.isDispatch && v.obj) {
            IDispatch* d = nullptr;
            if (FAILED(v.obj->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d)
                return DISP_E_TYPEMISMATCH;
            r.pdispVal = d;
        } else {
            r.punkVal = v.obj;
            if (v.obj)
                v.obj->AddRef();
        }
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr))
        return hr;
    r.vt = vt;
    // dest is cleared only after the result is complete, then takes over whatever string or
    // reference r owns.
    VariantClear(dest);
    *dest = r;
    return S_OK;
}

} // namespace

// A null pointer is ignored. Clearing llVal zeroes the widest value field.
void VariantInit(VARIANT* v)
{
    if (!v)
        return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->llVal = 0;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    // By-reference VARIANTs point at storage they do not own, so nothing is freed for them. Types
    // with nothing to free fall to default, and every path resets the VARIANT.
    if (!(v->vt & VT_BYREF)) {
        switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (v->punkVal)
                v->punkVal->Release();
            break;
        default:
            break;
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    // Copying onto itself returns at once, before dest would be cleared.
    if (dest == src)
        return S_OK;
    // r starts as a shallow copy. A BSTR is then duplicated and an interface AddRef'd, while a
    // by-reference value keeps only its pointer.
    VARIANT r = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt == VT_BSTR && src->bstrVal) {
            r.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!r.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
            src->punkVal->AddRef();
        }
    }
    VariantClear(dest);
    *dest = r;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if (!(src->vt & VT_BYREF))
        return VariantCopy(dest, src);
    if (!src->byref)
        return E_INVALIDARG;
    VARTYPE base = src->vt & VT_TYPEMASK;
    // A by-reference VARIANT is followed to the VARIANT it points at, which may itself be by
    // reference.
    if (base == VT_VARIANT)
        return VariantCopyInd(dest, src->pvarVal);
    // plain borrows the pointed-to BSTR or interface. VariantCopy below makes the owned copy.
    VARIANT plain;
    VariantInit(&plain);
    plain.vt = base;
    switch (base) {
    case VT_I1:
        plain.cVal = *src->pcVal;
        break;
    case VT_UI1:
        plain.bVal = *src->pbVal;
        break;
    case VT_I2:
        plain.iVal = *src->piVal;
        break;
    case VT_UI2:
        plain.uiVal = *src->puiVal;
        break;
    case VT_BOOL:
        plain.boolVal = *src->pboolVal;
        break;
    case VT_I4:
        plain.lVal = *src->plVal;
        break;
    case VT_UI4:
        plain.ulVal = *src->pulVal;
        break;
    case VT_INT:
        plain.intVal = *src->pintVal;
        break;
    case VT_UINT:
        plain.uintVal = *src->puintVal;
        break;
    case VT_ERROR:
        plain.scode = *src->pscode;
        break;
    case VT_R4:
        plain.fltVal = *src->pfltVal;
        break;
    case VT_I8:
        plain.llVal = *src->pllVal;
        break;
    case VT_UI8:
        plain.ullVal = *src->pullVal;
        break;
    case VT_R8:
        plain.dblVal = *src->pdblVal;
        break;
    case VT_DATE:
        plain.date = *src->pdblVal;
        break;
    case VT_CY:
        plain.cyVal = *src->pcyVal;
        break;
    case VT_BSTR:
        plain.bstrVal = *src->pbstrVal;
        break;
    case VT_UNKNOWN:
        plain.punkVal = *src->ppunkVal;
        break;
    case VT_DISPATCH:
        plain.pdispVal = *src->ppdispVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    // When dest is the by-reference source, it owns nothing, so the copy is assigned over it
    // without clearing.
    if (dest == src) {
        VARIANT copy;
        VariantInit(&copy);
        HRESULT hr = VariantCopy(&copy, &plain);
        if (SUCCEEDED(hr))
            *dest = copy;
        return hr;
    }
    return VariantCopy(dest, &plain);
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt)
{
    if (!dest || !src)
        return E_INVALIDARG;
    // By-reference and array targets are not produced.
    if (vt & (VT_BYREF | VT_ARRAY))
        return DISP_E_BADVARTYPE;
    // In-place conversion goes through tmp so src is fully read before dest is cleared. On failure
    // dest is left as it was.
    if (dest == src) {
        VARIANT tmp;
        VariantInit(&tmp);
        HRESULT hr = Convert(&tmp, src, flags, vt, 0);
        if (SUCCEEDED(hr)) {
            VariantClear(dest);
            *dest = tmp;
        }
        return hr;
    }
    return Convert(dest, src, flags, vt, 0);
}

// The locale is ignored, and the conversion is the same as VariantChangeType.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, USHORT flags, VARTYPE vt)
{
    return VariantChangeType(dest, src, flags, vt);
}
