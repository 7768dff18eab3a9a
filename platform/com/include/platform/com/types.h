// Scalar types of the object model: HRESULTs, GUIDs and their text forms.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

using HRESULT = int32_t;
using SCODE = int32_t;
using DISPID = int32_t;
using MEMBERID = int32_t;
using LCID = DWORD;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using FLOAT = float;
using DOUBLE = double;

// Success is any non-negative value, so S_FALSE (1) passes SUCCEEDED just as S_OK does; only
// values with the top bit set fail.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// Reinterprets the 32-bit pattern as signed, so a literal with the top bit set, such as
// 0x80004005, becomes a negative HRESULT that FAILED reports.
constexpr HRESULT MakeHresult(uint32_t bits) { return static_cast<HRESULT>(bits); }
// The HRESULT that carries a Win32 error code.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code)
{
    // Keeps only the low 16 bits of the code and adds the failure and facility bits. For example,
    // code 5 gives 0x80070005, the same value as E_ACCESSDENIED, while code 0 maps to S_OK rather
    // than to a failure.
    return code == 0 ? 0 : static_cast<HRESULT>((code & 0xFFFFu) | 0x80070000u);
}
// Returns the low 16 bits whatever the facility, so E_INVALIDARG (0x80070057) yields 0x57; it
// reverses HRESULT_FROM_WIN32 only for codes that fit in 16 bits.
constexpr DWORD HRESULT_CODE(HRESULT hr) { return static_cast<DWORD>(hr) & 0xFFFFu; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003);
constexpr HRESULT E_ABORT = MakeHresult(0x80004004);
constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = MakeHresult(0x80070005);
constexpr HRESULT E_HANDLE = MakeHresult(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);

constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = MakeHresult(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = MakeHresult(0x80040151);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = MakeHresult(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeHresult(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = MakeHresult(0x800401F9);
constexpr HRESULT SELFREG_E_TYPELIB = MakeHresult(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = MakeHresult(0x80040201);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHresult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHresult(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHresult(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHresult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHresult(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = MakeHresult(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = MakeHresult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = MakeHresult(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = MakeHresult(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = MakeHresult(0x8002000B);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHresult(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHresult(0x8002000F);

constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHresult(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHresult(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHresult(0x80040202);

constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHresult(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = MakeHresult(0x80030002);
constexpr HRESULT STG_E_ACCESSDENIED = MakeHresult(0x80030005);
constexpr HRESULT STG_E_INVALIDPOINTER = MakeHresult(0x80030009);
constexpr HRESULT STG_E_WRITEFAULT = MakeHresult(0x8003001D);
constexpr HRESULT STG_E_READFAULT = MakeHresult(0x8003001E);
constexpr HRESULT STG_E_INVALIDPARAMETER = MakeHresult(0x80030057);
constexpr HRESULT STG_E_MEDIUMFULL = MakeHresult(0x80030070);

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// GuidHash reads this struct as raw bytes 0 to 7 and 8 to 15, so changing the fields' order or
// sizes changes every hash.
struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        // Compares field by field, so two GUIDs are equal only when every field, and each of the
        // eight Data4 bytes, matches.
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace com {

namespace detail {
// Returns the value of one hexadecimal digit in either case, or -1 for any other character, which
// ParseGuid treats as a parse failure.
constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace detail

// Parses the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces required, either case).
constexpr bool ParseGuid(std::string_view text, GUID& out)
{
    // The layout is fixed at 38 characters: the brace at 0, Data1 at 1 to 8, Data2 at 10 to 13,
    // Data3 at 15 to 18, Data4[0..1] at 20 to 23, Data4[2..7] at 25 to 36 and the closing brace at
    // 37, with dashes at 9, 14, 19 and 24. Any other length, including surrounding spaces or a
    // missing brace, is rejected.
    if (text.size() != 38 || text[0] != '{' || text[37] != '}')
        return false;
    const int dashes[] = {9, 14, 19, 24};
    for (int d : dashes)
        if (text[d] != '-')
            return false;
    // Reads the given number of hex digits starting at pos into v, most significant first. At most
    // 8 digits are read, so the 64-bit accumulator never overflows and the narrowing casts below
    // keep the whole value.
    auto hex = [&](int pos, int digits, uint64_t& v) {
        v = 0;
        for (int i = 0; i < digits; ++i) {
            int h = detail::HexDigit(text[pos + i]);
            if (h < 0)
                return false;
            v = v * 16 + uint64_t(h);
        }
        return true;
    };
    uint64_t v = 0;
    // Builds into a local so out is written only after every field has parsed; on failure the
    // caller's GUID is left as it was.
    GUID g{};
    if (!hex(1, 8, v))
        return false;
    g.Data1 = uint32_t(v);
    if (!hex(10, 4, v))
        return false;
    g.Data2 = uint16_t(v);
    if (!hex(15, 4, v))
        return false;
    g.Data3 = uint16_t(v);
    if (!hex(20, 2, v))
        return false;
    g.Data4[0] = uint8_t(v);
    if (!hex(22, 2, v))
        return false;
    g.Data4[1] = uint8_t(v);
    // The last group is 12 digits read as six bytes: byte 2 + i starts at 25 + 2i, so the last
    // byte sits at 35 to 36, just before the closing brace.
    for (int i = 0; i < 6; ++i) {
        if (!hex(25 + 2 * i, 2, v))
            return false;
        g.Data4[2 + i] = uint8_t(v);
    }
    out = g;
    return true;
}

// A GUID constant from its registry form, checked at compile time.
consteval GUID Guid(const char* text)
{
    GUID g{};
    // ParseGuid is constexpr, so in this consteval function a failed parse reaches the throw. A
    // throw cannot be evaluated at compile time, which turns a malformed literal into a build
    // error instead of a zero GUID.
    if (!ParseGuid(std::string_view(text), g))
        throw "malformed GUID text";
    return g;
}

// Registry form, upper-case hex digits: "{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}".
std::string GuidToString(const GUID& g);

struct GuidHash {
    size_t operator()(const GUID& g) const noexcept
    {
        // Combines the two 8-byte halves as a*31 + b in unsigned 64-bit arithmetic, which wraps on
        // overflow, and hashes that. Equal GUIDs have equal bytes, so the hash agrees with
        // operator==.
        uint64_t a = 0, b = 0;
        std::memcpy(&a, &g, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
        return std::hash<uint64_t>()(a * 31 + b);
    }
};

} // namespace com

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

// Text forms with the platform's names. StringFromGUID2 writes the 38 characters and a NUL and
// returns 39, or 0 when the buffer is too small. CLSIDFromString also takes a ProgID.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// A new task-memory string the caller frees with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);

LPVOID CoTaskMemAlloc(SIZE_T bytes);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T bytes);
void CoTaskMemFree(LPVOID block);
